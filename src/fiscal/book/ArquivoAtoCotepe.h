#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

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
    // The two values typed on the settlement tab, as typed: "06-" other credits and "09-" the
    // credit balance of the previous period (not a number: 0).
    QString OutrosCreditos;
    QString SaldoCredorAnterior;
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
    // Block A: A001 (the company's municipality), A020 per service note and ISS rate, A990.
    void GeraBlocoA();
    // Block B: B001 and B990.
    void GeraBlocoB();
    // Block C: C001; per invoice with an electronic-invoice row (cancelled ones included), C020
    // and REG2, a C030 per title with a C035 per instalment, then a C300 and REG3 per item (none
    // for a cancelled invoice); C990. Four statements, walked together by invoice.
    void GeraBlocoC();
    // Block D: D001, D020 per freight bill received and protocolled CT-e, D990.
    void GeraBlocoD();
    // Block E: E001, E300, E310 per CFOP, E340 adjustments, E350 amounts due, E360, E990.
    void GeraBlocoE();
    // Block H (H001, H020 with a zero total, H990) and block 8 (8001 "DF", 8990).
    void GeraBlocoH();
    void GeraBloco8();
    // Block 9 through the file's counter.
    void GeraBloco9();
    // The whole file: every block in order, 0 to 9.
    void GeraArquivo();

    // The federal regime of a company's item as REG4 writes it, from the regime's type and the
    // item's PIS/COFINS CST (an SQL expression of `tipo` and `cst`).
    static QString RegimeFederalSQL(const QString &tipo, const QString &cst);

protected:
    // `sql` opened on `consulta`, binding :empresa, :inicio, :fim, :natureza and :tipos where the
    // statement names them.
    void Abre(TQuery &consulta, const QString &sql) const;
    // The invoice filter as a statement's from and where: `nf`, `opnf` and `nfi`, one row per
    // invoice item; more joins go after it, more conditions after " and ".
    // `canceladas`: cancelled invoices stay; `qualquerEspecie`: any species.
    static QString NotasDoFiltro(const QString &juncoes = QString(), bool canceladas = false,
                                 bool qualquerEspecie = false);
    // A memo line.
    void Titulo(const QString &titulo) const;
    // A block's opening line (x001, then `campos`) and its closing line (x990 with the block's
    // count), each after its memo line.
    void AbreBloco(const QString &bloco, const QStringList &campos);
    void EncerraBloco(const QString &bloco);

    TArquivoLivroPipe &arquivo_;
    TOpcoesAtoCotepe opcoes_;

private:
    void GeraRegistro0000();
    void GeraRegistro0100();
    void GeraParticipantes();
    void GeraItens();
    void GeraRegistro0400();
    void GeraRegistro0450();
    void GeraRegistrosC020(const QString &notas);
    void GeraRegistroE310();
    void GeraRegistroE340();
    void GeraRegistroE350();
    void GeraRegistroE360();

    // Sums over the invoice items under the filter, one per entry: each of `Valores` rounded
    // to two places per item and summed apart, over the items whose CFOP is in `Grupo` (and
    // that meet `Condicao`, when given); no rows give 0.
    struct TSomaGrupo
    {
        QStringList Valores;
        QString Grupo;
        QString Condicao;
    };
    std::vector<double> SomasPorGrupo(const std::vector<TSomaGrupo> &somas,
                                      bool qualquerEspecie = false) const;
    // The company's municipality (IBGE), as A001 and B001 write it.
    QString MunicipioEmpresa() const;
};
