#pragma once
// The key a record dialog is given in its document (section ".", "KeyId"): 0 when there is
// none (a new record), -1 when it is not a positive integer (nothing can be loaded or
// saved for it), else the key.

class CIniDocument;

int EditedRecordKey(CIniDocument& params);
