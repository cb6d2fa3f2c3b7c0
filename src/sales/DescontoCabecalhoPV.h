#pragma once

#include "platform/db/DBTypes.h"
#include "platform/rtl/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class TCustomEdit;
class TDataSet;

// The pieces of the header discount and of its supervisor authorisation that the desk and the
// counter order screens share: the items' average flexible discount, the refusal while an item
// waits for its own authorisation, the supervisor's login ("Autorização [F12]") and where the
// order's requests stand ("Detalhes").

// Average of pvidescflex over the rows of the items dataset, rounded to cents; 0 without rows.
double MediaDescontoFlexivelItens(TDataSet &itens);

// Raises the refusal listing "code - description" of every line of the stored order (company and
// code) with an open item request.
void VerificaAutorizacaoItemPendentePV(int pvcod, int empresa);

// The typed login and password in the order's company: the refusal text ("Login e/ou senha
// incorretos!", "O usuário digitado não possui acesso à empresa selecionada!"), empty when
// accepted, with the user's code in `autorizador`. The password travels as its digest.
QString ValidaLoginAutorizador(int empresa, const QString &login, const QString &senha,
                               int &autorizador);
// The login's right on the discount-authorisation screen: the refusal text, empty when it has it.
QString ValidaAcessoAutorizacao(const QString &login);

// The login dialog, shown again after each refusal (a warning), until an accepted supervisor
// (his code returned) or the dialog left without OK (0). The session's company is kept.
int PedeAutorizadorDesconto(int empresa);

// "Detalhes": the state of the order's requests shown as information. Clear (0): "Pedido
// autorizado com sucesso" and the order unblocked; some refused (1): the order's block note;
// some pending (2): "Aguardando autorização". Returns the state. With `gravaDesbloqueio` false the
// caller writes the unblocking itself (an order in edit writes it with its header).
int MostraSituacaoAutorizacaoPV(int pvcod, bool gravaDesbloqueio = true);

// What a header discount changes, as it was before: put back when its write fails, so that the
// screen shows what the database still holds. The order's discount, totals and open request
// (pvvldesc, pvvltotal, pvvltotalate, pvvltotalatecar, descpvcod, read-only or not), the lines'
// `camposLinha` (a line unchanged before and changed since is reverted) and the texts of
// `edits`.
class TInstantaneoDescontoPV
{
public:
    TInstantaneoDescontoPV(TDataSet &pedido, TDataSet &itens, std::vector<const char *> camposLinha,
                           QList<TCustomEdit *> edits);
    void Restaura();

private:
    struct TLinha
    {
        TUpdateStatus Status = usUnmodified;
        std::vector<Variant> Valores;
    };
    TDataSet &pedido_;
    TDataSet &itens_;
    std::vector<const char *> camposLinha_;
    QList<TCustomEdit *> edits_;
    std::vector<Variant> valoresPedido_;
    QStringList textos_;
    std::vector<TLinha> linhas_;
};
