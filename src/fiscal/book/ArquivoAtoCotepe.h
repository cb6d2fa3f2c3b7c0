#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class TArquivoLivroPipe;
class TQuery;

// The operation-type groups of the export's screen, each ticked or not.
struct TTiposOperacaoAtoCotepe
{
    bool Vendas = true;         // 'VE', 'VI', 'VV'
    bool Compras = true;        // 'CO', 'IM'
    bool OutrasSaidas = true;   // 'BO', 'DF', 'SR', 'TF'
    bool OutrasEntradas = true; // 'BO', 'DC', 'DB', 'SR', 'TF', 'AR'

    // The operation types of the ticked groups, in the screen's order, each once.
    QStringList Codigos() const;
};

// The inputs of one run of the LFPD-style export, as its screen hands them over.
struct TOpcoesAtoCotepe
{
    QDate Inicio;
    QDate Fim;
    int Finalidade = 0;     // 0 "00" regular, 1 "01" substitute
    QString FiltroNatureza; // '' every operation, "E" entries, "S" exits
    TTiposOperacaoAtoCotepe TiposOperacao;
    // The memo: one line as each record's part begins.
    std::function<void(const QString &)> Log;
};

// The writer of the LFPD-style file, a pipe-separated book in the layout of the electronic
// fiscal book adapted for an outside system, for the current company (the session's). GUI-free:
// the run's driver opens the file (TArquivoLivroPipe with TValidadorAtoCotepe) and calls the
// blocks in order (0, A, B, C, D, E, H, 8, 9); each block counts its lines in the file's counter.
// The database is only read (dbvux()). Failures raise.
//
// The invoice filter every invoice selection shares: species "NF", operation status "GC" or
// "C", never an adjustment ("AJ"), the nature and operation types chosen (bound: a value and an
// array), not cancelled, registered in the period (by date), of the company, no work copy.
class TGeradorAtoCotepe
{
public:
    TGeradorAtoCotepe(TArquivoLivroPipe &arquivo, const TOpcoesAtoCotepe &opcoes);

    // Block 0: 0000, 0001, 0005, 0100, 0125, the participants (0150/0175), the items (0200 with
    // their REG4 and REG5), 0400, 0450 and 0990.
    void GeraBloco0();

    // The federal regime of a company's item as REG4 writes it, from the regime's type and the
    // item's PIS/COFINS CST (an SQL expression of `tipo` and `cst`).
    static QString RegimeFederalSQL(const QString &tipo, const QString &cst);

protected:
    // `sql` opened on `consulta`, binding :empresa, :inicio, :fim, :natureza and :tipos where the
    // statement names them.
    void Abre(TQuery &consulta, const QString &sql) const;
    // The invoice filter as a statement's from and where: `nf`, `opnf` and `nfi`, one row per
    // invoice item; more joins go after it, more conditions after " and ".
    static QString NotasDoFiltro(const QString &juncoes = QString());
    // A memo line.
    void Titulo(const QString &titulo) const;

    TArquivoLivroPipe &arquivo_;
    TOpcoesAtoCotepe opcoes_;

private:
    void GeraRegistro0000();
    void GeraRegistro0100();
    void GeraParticipantes();
    void GeraItens();
    void GeraRegistro0400();
    void GeraRegistro0450();
};
