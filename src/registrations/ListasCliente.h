#pragma once

#include <QObject>
#include <QString>

#include <functional>

class TDataSet;
class TDataSource;
class TFormCli;
class TQuery;
class TUpdateSQL;

// The client's lists on the client screen: over the sales module's datasets the partners,
// references, bank references, alternative representatives, collection types and
// credit-protection records; of its own the special payment plans, the price book per company
// and the further addresses. Given to the screen as its list steps: reopened for every client
// loaded, written inside the client's save transaction in a fixed order (the rows of a client
// being inserted take its new code there), their caches cleared after the commit.
//
// References are kept numbered 1, 2, 3 … with the commercial ones before the personal ones;
// they are read in number order, so renumbering only ever moves a row to a number at or below
// its own, and their key is checked at commit, so no order of the writes trips over a number
// another row still holds. Collection types are kept in order of preference 1 … n.
class TListasCliente : public QObject
{
    Q_OBJECT
public:
    explicit TListasCliente(TFormCli *tela);

    void Carrega(int cliparcod);
    void Grava(int cliparcod);
    void Confirma();
    bool TiposCobrancaAlterados() const;

    // The references renumbered: commercial before personal, 1 … n.
    void RenumeraReferencias();
    // A collection type put at `sequencia`: the row holding that place moves one step towards
    // the type's old place (right after it when the type is new), then the list is numbered
    // 1 … n again.
    void ConfirmaTipoCobranca(int tccod, int sequencia);
    // A collection type removed and the others renumbered.
    void ExcluiTipoCobranca(int tccod);
    // A special payment plan confirmed: a plan already in the list is stamped as changed
    // ("Alteracao de plano"), a new one as inserted ("Insercao de plano"), by the logged user
    // at the server's time.
    void ConfirmaPlano(int plpgcod);

    // The special payment plans (cliplpg).
    TQuery *QCliPlPg;
    TUpdateSQL *UsCliPlPg;
    TDataSource *DsCliPlPg;
    // One row per company with the client's book there (lpcod, lpdes; "presente" "S" when the
    // company has one): written by statements, every row of the client deleted and the rows
    // with a book inserted again, when the grid has changes.
    TQuery *QCliLP;
    TDataSource *DsCliLP;
    // The further delivery ("E") and billing ("C") addresses (cliend) in sequence order, with
    // the names of their municipality and locality; the key is the database's on insert.
    TQuery *QCliEnd;
    TUpdateSQL *UsCliEnd;
    TDataSource *DsCliEnd;

    // Every book of the grid belongs to its row's company: "o livro selecionado não esta
    // disponível para a empresa" on the book column otherwise.
    void VerificaLivrosEmpresa();
    // Before the party of an existing client is posted: the check above and, when the grid's
    // current row has a UF, every book of the UF of the party's municipality ("A UF do Livro é
    // diferente da UF de cadastro." on clilpcod otherwise).
    void VerificaLivros();

    void QCliEndNewRecord(TDataSet &dataSet);
    // Sequence, type, street, district, municipality and locality required, in that order:
    // "Informe a Sequencia" … "Informe a Localidade" on the field missing. `valor` gives the
    // text of a column (the row's, or what the panel holds for it).
    void VerificaOutroEndereco(const std::function<QString(const QString &coluna)> &valor);
    void QCliEndBeforePost(TDataSet &dataSet);

private:
    void CriaOutrosEnderecos();
    int CodigoCliente() const;
    void RenumeraTiposCobranca();

    TFormCli *tela_;
    static void DaCodigoCliente(TQuery *lista, const char *campo, int cliparcod);
};
