#include "records/RecordDocument.h"

#include "platform/text/Numbers.h"
#include "shared/settings/IniDocument.h"

int EditedRecordKey(CIniDocument& params)
{
    const char* key = params.GetString(".", "KeyId");
    if (!key || !*key)
        return 0;
    long long value = 0;
    if (!text::ParseLong(key, value) || value < 1 || value > 0x7FFFFFFF)
        return -1;
    return int(value);
}
