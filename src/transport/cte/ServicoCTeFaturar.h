#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

class TDMCTe;

// Numbers and bills one CT-e, once: in one transaction the CT-e's row is locked and re-read
// (a CT-e another station billed meanwhile is left alone), the number and series come from
// "f_seqnf" for the session's company and the CT-e's operation (the layout's sequence row, locked
// after the CT-e's), the CT-e becomes "FT", and when it has instalments one receivable "CRC"/"FT"
// of `ctevl` is written with one instalment per `cteplpg` row. A failure undoes everything and
// goes on to the caller.
class TServicoCTeFaturar
{
public:
    explicit TServicoCTeFaturar(int ctecod);
    ~TServicoCTeFaturar();

    TDMCTe &DMCTe() { return *dmCTe_; }

    // True when this call billed the CT-e; false when it was already billed.
    bool Faturar();

private:
    void GravarConta(int numero, const QString &serie, const QDateTime &momento);

    int ctecod_;
    std::unique_ptr<TDMCTe> dmCTe_;
};
