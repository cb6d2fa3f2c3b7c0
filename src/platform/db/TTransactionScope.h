#pragma once

class TDatabase;

// One transaction for a block of code. The scope begins a transaction unless the connection
// already has one open (it then joins it and ends nothing); Commit commits what it began; the
// destructor rolls back what it began and did not commit, so an exception never leaves a
// transaction of ours open or half-applied. It ends only its own transaction: after a lost
// connection (the server undid it) or once its transaction was ended by other code, it does
// nothing, and never touches a transaction begun later on the same connection.
//
//     TTransactionScope transaction(database);
//     ... statements, ApplyUpdates ...
//     transaction.Commit();
//
// With tmNew the scope refuses to join: an open transaction raises StartTransaction's error.
class TTransactionScope
{
public:
    enum TMode { tmJoin, tmNew };

    explicit TTransactionScope(TDatabase &database, TMode mode = tmJoin);
    ~TTransactionScope();
    TTransactionScope(const TTransactionScope &) = delete;
    TTransactionScope &operator=(const TTransactionScope &) = delete;

    // Commits when this scope began the transaction and it is still open; otherwise nothing.
    // A failed commit raises (the server has ended the transaction).
    void Commit();
    // Rolls back when this scope began the transaction and it is still open; otherwise nothing.
    void Rollback();

    bool Began() const { return began_; }
    // True while the transaction this scope began is still the connection's open one.
    bool Owns() const;
    TDatabase &Database() const { return database_; }

private:
    TDatabase &database_;
    bool began_ = false;
    bool ended_ = false;
    unsigned long long serial_ = 0;
};
