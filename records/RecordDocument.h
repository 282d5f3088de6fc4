#pragma once
// What the record dialogs share about the record they edit.

#include <string>

class CDbRecordset;
class CIniDocument;
class CWnd;

// The key a record dialog is given in its document (section ".", "KeyId"): 0 when there is
// none (a new record), -1 when it is not a positive integer (nothing can be loaded or
// saved for it), else the key.
int EditedRecordKey(CIniDocument& params);

// Opens the record of the table by the dialog's key (from EditedRecordKey) on rs; 1 when it
// is there, else 0 after showing why ("指定的数据不存在!", or the statement and the error).
int OpenEditedRecord(CWnd* pOwner, CDbRecordset& rs, const char* table, int nKeyId);

// Sets the fields of a new record on a record set, so the key the database gives it can be
// read back (no largest-key guess another desk could take first); ok stays false after the
// first field refused.
struct RecordsetFields
{
    CDbRecordset& rs;
    bool ok = true;
    void SetString(const char* field, const std::string& value);
};

// The "合计" of an order or purchase: carriage + quantity × price, "%.2f". Price and carriage
// count as 0 when they are no number, and so does a quantity that is no whole number.
std::string LineTotal(const std::string& price, const std::string& quantity, const std::string& carriage);
