/*
 * Helpers for record dialogs: they read the key from the document, open the row it names, compute
 * a line total and fill the fields of a new row.
 */
#include "records/RecordDocument.h"

#include "platform/text/Numbers.h"
#include "platform/win/Wnd.h"
#include "shared/db/DbRecordset.h"
#include "shared/settings/IniDocument.h"

int EditedRecordKey(CIniDocument& params)
{
    const char* key = params.GetString(".", "KeyId");
    if (!key || !*key)
        return 0;
    long long value = 0;
    // The upper bound is the largest 32-bit int, so the cast below cannot lose digits; 2147483648
    // gives -1.
    if (!text::ParseLong(key, value) || value < 1 || value > 0x7FFFFFFF)
        return -1;
    return int(value);
}

int OpenEditedRecord(CWnd* pOwner, CDbRecordset& rs, const char* table, int nKeyId)
{
    if (nKeyId < 1) {
        pOwner->MessageBox("指定的数据不存在!");
        return 0;
    }
    std::string sql = std::string("select * from ") + table + " where keyid=" + std::to_string(nKeyId);
    if (!rs.Open(sql)) {
        pOwner->MessageBox(sql + "\r\n" + rs.m_strError);
        return 0;
    }
    if (rs.IsEOF()) {
        pOwner->MessageBox("指定的数据不存在!");
        return 0;
    }
    return 1;
}

std::string LineTotal(const std::string& price, const std::string& quantity, const std::string& carriage)
{
    // For example, price "2.5", quantity "3" and carriage "5" give 5 + 3 × 2.5 = "12.50".
    return text::FormatFixed(
        text::AtofPrefix(carriage) + text::AtoiPrefix(quantity) * text::AtofPrefix(price), 2);
}

void RecordsetFields::SetString(const char* field, const std::string& value)
{
    // After one refused field the && skips the remaining calls, so a later success cannot hide the
    // failure.
    ok = ok && rs.SetFieldString(field, value) == 1;
}
