#pragma once

#include <QString>

// The record-in-use marks of clients (cli.cliusuparcodalterando) and sales orders
// (pv.pvusuparcodalterando): the party code of the user editing the row, 0 when nobody is.
// Kind "cliente" is a client by cliparcod; any other kind is an order of the current company by
// pvcod. The statements run on the shared connection, inside whatever transaction is open.

// marca true: takes the mark for the user in one conditional statement, so that two
// workstations never both take it; true when it was taken. A client's mark only while nobody
// holds it (the user himself included); an order's while nobody or the user himself holds it
// (a mark he left behind does not lock him out). marca false: clears the mark only when usuario
// holds it (another user's mark stays), in one conditional statement; true when it was cleared.
//
// An order's mark is also held by the workstation (a session advisory lock on the order,
// SqlLiberaEstacaoPedido releases it): while the workstation that took it is connected, the same
// user on another workstation is another holder (PedidoEmEdicaoEmOutraEstacao); the lock goes
// with a lost or closed connection, so a mark left behind still lets its user in.
bool MarcaRegistroEmEdicao(bool marca, const QString &tipo, int codigo, int usuario);

// Another connected workstation holds the order's mark (see MarcaRegistroEmEdicao).
bool PedidoEmEdicaoEmOutraEstacao(int pvcod);

// The statement that releases this workstation's hold on the order (":0" the order), for
// callers that clear the mark in a batch of their own; nothing when it holds none.
QString SqlLiberaEstacaoPedido();

// The party code of the user editing the row; 0 when nobody is or the row does not exist.
int UsuarioEditandoRegistro(const QString &tipo, int codigo);

// The client screen's check before altering or deleting a client: when the client is marked
// (by anyone, the caller included) shows "Este cliente não pode ser alterado pois já está sendo
// pelo usuário :" + the holder's name + "!" as information and returns true.
bool ClienteEmEdicao(int cliparcod);

// The state registration to use for a party invoiced to the state uf: a client's delivery
// registration (cli_ie_ent), any other party's parierg; except that outside "AC", when the
// company invoices to the registered address, the party's parierg.
QString InscricaoEstadualParceiro(const QString &uf, int codigo);
// The same choice on values already read (callers that read the parties of a whole selection in
// one statement): `cliente` when the party has a cli row, `inscricaoEntrega` its cli_ie_ent
// ('' for NULL), `inscricaoCadastro` its parierg.
QString EscolheInscricaoEstadualParceiro(const QString &uf, bool cliente,
                                         const QString &inscricaoEntrega,
                                         const QString &inscricaoCadastro);
