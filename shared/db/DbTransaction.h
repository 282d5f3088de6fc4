#pragma once
// One all-or-nothing group of writes on the shared connection: begun on construction,
// rolled back on every exit unless Commit succeeded. Lives on the caller's stack. Messages
// that only inform, shown while it lives, open once it has ended: a write transaction holds
// locks other desks wait on, and a message can stay open for as long as its reader likes.

#include "platform/win/MessageBox.h"
#include "shared/db/DbConnection.h"

#include <string>

class CDbTransaction
{
public:
    explicit CDbTransaction(CDbConnection* pDb)
        : m_pDb(pDb)
        , m_bActive(pDb && pDb->BeginTrans() == 1)
    {
    }
    ~CDbTransaction()
    {
        if (m_bActive) {
            // The rollback must not hide the failure that led to it.
            std::string error = m_pDb->m_strError;
            m_pDb->RollbackTrans();
            m_pDb->m_strError = error;
        }
    }
    CDbTransaction(const CDbTransaction&) = delete;
    CDbTransaction& operator=(const CDbTransaction&) = delete;

    bool IsActive() const { return m_bActive; }
    // 1 when the writes are kept; 0 (and rolled back) otherwise.
    int Commit()
    {
        if (!m_bActive)
            return 0;
        if (m_pDb->CommitTrans() != 1)
            return 0;
        m_bActive = false;
        return 1;
    }

private:
    win::HeldMessages m_held; // first: shown after the destructor's rollback
    CDbConnection* m_pDb;
    bool m_bActive;
};
