#pragma once
// The account-notice mail: one order of a messaging account turned into an e-mail to its
// customer. A text template ("templet\create_ombrel_user.txt" in the program folder) is
// filled with the account, password, message quota, customer and product, and sent
// through the SMTP client with the sender account of "email.ini" [.] (From, SMTPServer,
// SMTPPort (25), UserName, UserPass (protected or, from older installations, clear)).
// The order list sends the same mail as a shipping notice: the whole serial code is the
// account and the password placeholder stays as written.
// Every outcome is shown in a message box owned by the calling view.

#include <string>
#include <utility>
#include <vector>

class CDbConnection;
class CGridQuery;
class CWnd;

namespace accountnotice {

enum class Variant {
    Account, // the serial code is account "/" password
    Shipping, // the order list's shipping notice
};

// What the calling view reads from its selected row.
struct Row
{
    std::string orderKey;
    std::string productName;
    std::string customerName;
    std::string serialCode;
};

// Every placeholder of the template replaced in one pass: a value that contains a
// placeholder is not replaced again. Double-byte characters are never split.
std::string FillTemplate(
    const std::string& templ, const std::vector<std::pair<std::string, std::string>>& values);
// The addresses of a customer's Email field, split at ";", blanks trimmed; empty parts and
// addresses that may not stand in a command are dropped.
std::vector<std::string> Recipients(const std::string& emails);

// The cells of a grid row by field name; a column the grid lacks gives an empty text.
Row RowOfGrid(CGridQuery& query, int nRow);

void Send(CWnd* pOwner, CDbConnection* pConnection, const Row& row, Variant variant = Variant::Account);

// The customer list's notice: the customer's most recent order with a serial code.
void SendForCustomer(
    CWnd* pOwner, CDbConnection* pConnection, int nCustomerId, const std::string& customerName);

} // namespace accountnotice
