#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TCommandBatch;
class TDataSet;
class TDatabase;
class TForm;
class TCustomEdit;
class TDBGrid;

// Small routines the order screens (and a few screens of other subsystems) call around an
// order. The cash register's last closing (RetornaDataFechamentoCaixa, DataAposFechamentoCaixa)
// is core's closing rule: core/validation/ValidacaoCaixa.h.

// The negotiated plan's average term (plpgpzmedio) and number of instalments (plpgnumparc); 0
// for an unknown plan.
int RetornaPrazoMedioPlpg(int plano);
int RetornaNumParcPlpg(int plano);

// The operation statuses an order may switch to, for "opnfsta in" in the operation lookups: an
// order that already has items under an operation of status "C" only " ('C','GC') ", any other
// " ('G','GC','C') ". Channel and client do not change the list.
void MontaListaOpnfStaPV(const QString &statusOperacao, const QString &canal, bool temItens,
                         QString &lista, int cliente);

// Marks the order deleted ("EX", the reason and "EXCLUSAO DE PEDIDO - " + text, who and when),
// sets the client's last valid order again and deletes the order's discount requests, all in one
// transaction (the caller's when it holds one), the order's and the client's rows locked first
// (TTravasPedido). An order that does not exist: nothing.
void ExcluirPedidoVenda(int pedido, int empresa, int motivo, const QString &texto);
// Its statements, added to the caller's batch; the caller holds the order's and the client's
// locks. `usuario` is who deletes.
void AdicionaExclusaoPedidoVenda(TCommandBatch &lote, int pedido, int empresa, int motivo,
                                 const QString &texto, int usuario);

// What the order's lines hold in stock while it is typed: run in the transaction that puts a
// saved order into alteration (situation "DIGITANDO"), its pv row locked. Each line keeps
// (pviqtderes) its attended quantity when the order then holds stock (status AA, AB, MP, MT or
// FN, operation not "C"), 0 otherwise; lines typed afterwards hold nothing until the save's
// cut (f_tratar_reserva).
void IniciaDigitacaoPedido(int pedido, int empresa);

// Giving up the alteration of a saved order (Esc): in one transaction, the order, its lines and
// its products' stock rows locked, a line of an order that holds stock keeps no more attended
// than it held when the alteration began (nothing for a line typed since), the attended totals
// follow, the situation goes back to "APROVADO" and the kept reservation of its products moves
// by the order's change: what the abandoned typing added never holds stock.
void DesisteAlteracaoPedido(int pedido, int empresa);

// Discarding a typed order (Esc on a new or resumed order, the unfinished order declined): in
// one transaction (owned by `dono`), the order and its products' stock rows locked, its discount
// requests deleted, status "EX" and what its lines held released from the kept reservation. An
// order saved before (it has the copy "&Alterar" kept, pvgravado) is never deleted: only its
// alteration goes — header, lines, negotiated instalments and discount requests back as saved
// (f_pv_restaurar_gravado), its lines and the stock rows of the products of both versions
// locked, the reservation moved by the order's change.
void DescartaPedidoDigitado(int pedido, int empresa, const void *dono = nullptr);

// The unfinished order the desk (balcao false: any channel but "BL") or counter ("BL") screen
// offers back at its creation: of `empresa`, "DIGITANDO", not deleted nor billed, with a client,
// held by the logged user's mark or entered by him and marked by nobody, and not held in edition
// by any workstation at this moment (the same user's other instance included, and this one's
// other screens). 0 for none.
int PedidoInacabadoDoUsuario(int empresa, bool balcao);

// With the check on and a collection type whose document is a boleto ("BO"): the instalments
// (order total / the plan's instalments) must reach the client's cli_valorminbol, and a served
// total above 0 must cover the boleto charges (instalments × clidespbol). Raises Exception with
// the screen's text otherwise; true when it passes.
bool ValidaValorMinimoBoleto(bool verificar, int tipoCobranca, int cliente, int plano,
                             double totalPedido, double totalAtendido);

// Nobody is editing the order (pvusuparcodalterando not above 0).
bool PedidoLivreParaEdicao(int pedido);

// "&Alterar" of the screens that refuse any mark (the approval and counter/wholesale screens):
// in one transaction the order row is locked (select … for update) and the in-use mark taken
// for `usuario` only while it is 0. Otherwise nothing is written and the refusal is returned:
// "Este pedido não pode ser alterado pois já está sendo pelo usuário :" + the holder's name +
// "!" (the user himself included). Empty when the mark was taken; an order that does not exist
// is refused with "Pedido não encontrado.". On `banco` (another workstation's connection), else
// on the shared one; inside a transaction already open there it leaves the commit to it.
QString TomaMarcaPedidoExclusiva(int pedido, int empresa, int usuario, TDatabase *banco = nullptr);
// The same for the logged user, telling him: the refusal as information, a failure (a lock
// held too long elsewhere, a lost connection) as a warning in Portuguese; true when the mark
// was taken.
bool AlteraPedidoExclusivo(int pedido, int empresa);

// Display of quantities by the company's conf_usa_qtde_frac: 'S' "#,##0.00", else whole numbers
// ("#,##0" in the grid's pviqtde and pviqtdeate fields, "#0" in an edit); a negative quantity is
// shown as zero in the edit.
void FormataQtdeGradePV(TDBGrid &grade);
void ExibeQtdeEdit(TCustomEdit &edit, double quantidade);

// The order statuses of a company's confpvstadisp ("'AP','AB','AA'"): each quoted two-letter
// code (letters only), in order, once; any other entry (a fragment of a statement, a code of
// another length, a stray quote) is left out, so the list can be bound as an array and never
// pasted into a statement.
QStringList StatusDisponiveisPV(const QString &confpvstadisp);

// The close of an order screen that marks the order it alters: the question about a pending edit
// first (FechaFormularioDataSet: "Cancelar" keeps the screen open, and the order its mark), then
// the logged user's mark on the order released and the lines closed.
void FechaTelaPedidoMarcado(TForm *form, TDataSet *pedido, TDataSet *linhas);

// The unfinished order of the desk and counter screens offered back at their creation: "Pedido "
// + code, "Empresa " + its name and code, "Cliente " + the client's name and code, "R$" + the
// total ("#,##0.00"), each on its line, then "esta em digitação, deseja recuperar?"; true on Sim.
bool PerguntaRecuperaPedido(int pedido, int empresa);

// "&Alterar" of the desk and counter screens: in one transaction (owned by `dono`) the order row
// is locked (select … for update), its stored status handed to `recusaStatus` (the screen's own
// refusal for it, empty to go on), then the in-use mark tested under the same lock: another
// user's mark, or the user's own held by another workstation, refuses with "Este pedido não pode
// ser alterado pois já está sendo pelo usuário :" + the holder's name + "!" (`emUso` set). A mark
// the user left behind does not lock him out. Otherwise the situation "DIGITANDO", what the lines
// hold while typed (IniciaDigitacaoPedido) and the user's mark are written and committed, the
// order as saved kept first (f_pv_guardar_gravado) so that giving the alteration up when this
// workstation is gone brings it back (DescartaPedidoDigitado). Returns
// the refusal, empty when the order went into alteration.
QString IniciaAlteracaoPedido(int pedido, int empresa,
                              const std::function<QString(const QString &status)> &recusaStatus,
                              bool *emUso = nullptr, const void *dono = nullptr);
