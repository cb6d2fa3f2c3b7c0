#pragma once

#include <QString>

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
