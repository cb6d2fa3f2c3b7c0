#pragma once

#include <QObject>

class TDataSource;
class TFormCli;
class TQuery;
class TUpdateSQL;

// The client's lists on the client screen, over the sales module's datasets: partners,
// references, bank references, alternative representatives, collection types and
// credit-protection records. Given to the screen as its list steps: reopened for every client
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

private:
    void RenumeraTiposCobranca();

    TFormCli *tela_;
    static void DaCodigoCliente(TQuery *lista, const char *campo, int cliparcod);
};
