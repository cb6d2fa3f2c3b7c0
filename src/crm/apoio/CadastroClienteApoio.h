#pragma once

#include <QString>

#include <functional>
#include <vector>

class TDataSet;
class TDataSource;
class TQuery;

// The client registration of the customer-service screen: the party (par), the client (cli), his
// commercial and personal references (clir) and bank references (cliban), each a cached query of
// the screen. The rules are here so that the attendance save runs the same steps as the save of
// the client alone.

// The four datasets of the client being attended.
struct TDadosClienteApoio
{
    TQuery *Par = nullptr;
    TQuery *Cli = nullptr;
    TQuery *CliR = nullptr;
    TQuery *CliBan = nullptr;
    TDataSource *DsPar = nullptr;
    TDataSource *DsCli = nullptr;
};

// A client memo saved by its own statement: its column, the text on screen and the text as last
// loaded or written (updated when written).
struct TMemoClienteApoio
{
    const char *Coluna;
    QString Texto;
    QString *Lembrado;
};

// A new party: active, code 0. A new client row of party `parcod`: head office, not an ICMS
// taxpayer, not blocked, automatic blocking, no limit, deliveries on Saturdays, accepts visits,
// book 1, sales area 1 (the prospects) and group 1.
void NovoParceiroApoio(TDataSet &par);
void NovoClienteApoio(TDataSet &cli, int parcod);

// A party with the same document, producer registration and state registration as the values
// given (each empty matching only an empty one; the document "*" never matches), other than
// `parcod`. All values bound.
bool ClienteJaCadastradoApoio(const QString &documento, const QString &produtor,
                              const QString &inscricao, int parcod);

// The checks before the party is posted, in order, for the party and client rows in edit
// (`documentoAnterior` the document before the edit): the document stored as its digits, the
// party active; a registered client (sales area above 1) needs a valid CPF or CNPJ ("*" passes),
// a state registration valid for the state of his municipality, a trade name, the delivery and
// billing municipalities, the activity and the three complete addresses; then the duplicate
// party ("Cliente já cadastrado!"), the name, the phone, the municipality and, for a person when
// the company asks for it, the birth date. The first refusal raises TExcecaoDataSet with its
// text and field.
void VerificaClienteApoio(TDataSet &par, TDataSet &cli, const QString &documentoAnterior,
                          int empresa);

// Among the client's open titles (his statement's: receivable documents of kinds "CRC" and "CRO"
// still open) one is overdue.
bool ClienteComPendenciaApoio(int cliente);

// A new party's code: "seq_par" followed by two check digits.
int CodigoNovoParceiroApoio();

// The client row before it is posted: a locality from his municipality's state when none, the
// fiscal benefit (`beneficio`, 0 for none) and satisfaction (`satisfacao`, -1 for none) chosen,
// and the principal representative: a client with one takes the order's (`representantePedido`)
// when the order has one and keeps his own otherwise; a client without one takes `usuario`, the
// logged user when he is a representative (0 otherwise: the key allows only representatives).
// Then the write statements are built.
void PreparaClienteApoio(TDataSource *dsCli, int parmuncod, int beneficio, int satisfacao,
                         int representantePedido, int usuario);

// The party `parcod` chosen among the existing ones gets a client row when it has none
// (situation "P", sales area 1, group 1).
void CriaClienteDoParceiroApoio(int parcod);

// Inside the caller's transaction, after the party was posted: the duplicate test again under a
// lock on the document (two stations registering one document write one party, the second
// meets "Cliente já cadastrado!"), the party written, a new party's code given to the client row
// and to the references (new bank references numbered from "seq_cliban", new references from
// the client's highest number upwards), the client, bank references and references written, the
// client's mark released (`usuario`) and the memos that changed written.
void GravaClienteApoio(const TDadosClienteApoio &d, bool parInserido, int usuario,
                       std::vector<TMemoClienteApoio> memos);
// After the commit: the caches of the four datasets forgotten.
void ConfirmaClienteApoio(const TDadosClienteApoio &d);
