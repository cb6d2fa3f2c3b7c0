#pragma once

// The CT-e event model: one event about an authorised CT-e (TInfEvento and its detail
// TDetEvento), the authority's answer to it (TRetInfEvento) and the events of one request
// (TInfEventoCollection). One detail class serves every event kind; each kind fills its own
// fields. Groups are members of their owner, lists own their items (as in TCTe).

#include "documents/core/FisConversaoNFe.h"
#include "documents/core/FisDFeConversao.h"
#include "documents/core/FisXmlBase.h"
#include "documents/core/fis/FisObjectList.h"
#include "documents/core/nfe_model/FisNFeTipos.h"
#include "documents/cte/fiscteConversaoCTe.h"

#include <QDateTime>
#include <QString>

namespace fiscte {

// The conditions of use that every correction letter carries (572 characters).
extern const QString TextoCondicaoUsoCTe;

// The fixed description of an event type as the CT-e event writes it; empty for the types
// without one.
QString DescricaoEventoCTe(TTipoEventoDFe tipo);

class TInfCorrecaoCollectionItem
{
public:
    QString grupoAlterado;
    QString campoAlterado;
    QString valorAlterado;
    int nroItemAlterado = 0;
};
using TInfCorrecaoCollection = TFisObjectList<TInfCorrecaoCollectionItem>;

class TInfEspecieCollectionItem
{
public:
    TtpEspecie tpEspecie{};
    Currency vEspecie;
};
using TInfEspecieCollection = TFisObjectList<TInfEspecieCollectionItem>;

// Sender or receiver of a GTV, also the issuer of an event registered by the authorities.
class TInfRemDest
{
public:
    QString CNPJCPF;
    QString IE;
    QString UF;
    QString xNome;
};

class TInfGTVCollectionItem
{
public:
    QString nDoc;
    QString id;
    QString serie;
    QString subserie;
    QDateTime dEmi = DataHoraNaoInformada();
    int nDV = 0;
    Currency qCarga;
    TInfEspecieCollection infEspecie;
    TInfRemDest rem;
    TInfRemDest dest;
    QString placa;
    QString UF;
    QString RNTRC;
};
using TInfGTVCollection = TFisObjectList<TInfGTVCollectionItem>;

class TInfEntregaCollectionItem
{
public:
    QString chNFe;
};
using TInfEntregaCollection = TFisObjectList<TInfEntregaCollectionItem>;

// The MDF-e of an event registered by the authorities.
class TMDFe
{
public:
    QString chMDFe;
    TModal modal{};
    QDateTime dhEmi = DataHoraNaoInformada();
    QString nProt;
    QDateTime dhRecbto = DataHoraNaoInformada();
};

// The payment of a payment-link event (nPag and idTransacao travel as attributes).
class Tpgto
{
public:
    QString tpMeioPgto;
    QString CNPJReceb;
    QString CNPJBasePSP;
    int nPag = 0;
    QString idTransacao;
};

class TDetEvento
{
public:
    TDetEvento() = default;
    TDetEvento(const TDetEvento &) = delete;
    TDetEvento &operator=(const TDetEvento &) = delete;

    QString descEvento;
    QString nProt;
    QString xJust;
    QString xObs;
    Currency vICMS;
    Currency vICMSST;
    Currency vTPrest;
    Currency vCarga;
    Ttoma toma{};
    QString UF;
    QString CNPJCPF;
    QString IE;
    TModal modal{};
    QString UFIni;
    QString UFFim;
    QDateTime dhEmi = DataHoraNaoInformada();
    QString xRegistro;
    QString nDoc;
    TInfCorrecaoCollection infCorrecao;
    const QString &xCondUso() const { return xCondUso_; }
    // Whatever is assigned, the correction letter's fixed conditions of use are stored.
    void SetxCondUso(const QString &valor);
    TInfGTVCollection infGTV;
    QDateTime dhEntrega = DataHoraNaoInformada();
    QString xNome;
    double latitude = 0;
    double longitude = 0;
    QString hashEntrega;
    QDateTime dhHashEntrega = DataHoraNaoInformada();
    TInfEntregaCollection infEntrega;
    QString nProtCE;
    QDateTime dhTentativaEntrega = DataHoraNaoInformada();
    int nTentativa = 0;
    TtpMotivo tpMotivo{};
    QString xJustMotivo;
    QString hashTentativaEntrega;
    QDateTime dhHashTentativaEntrega = DataHoraNaoInformada();
    QString nProtIE;
    TMDFe MDFe;
    TInfRemDest emit;
    int cUFTransito = 0;
    int cUnidFiscal = 0;
    QString xUnidFiscal;
    QDateTime dhPass = DataHoraNaoInformada();
    QString CPFFunc;
    QString xFunc;
    QString tpTransm;
    QString tpSentido;
    QString placa;
    QString chMDFe;
    QString SegCodBarras;
    Tpgto pgto;
    QString nProtVincPgto;

private:
    QString xCondUso_;
};

class TInfEvento
{
public:
    TInfEvento() = default;
    TInfEvento(const TInfEvento &) = delete;
    TInfEvento &operator=(const TInfEvento &) = delete;

    QString Id;
    TFisTipoAmbiente tpAmb{};
    QString CNPJ; // CNPJ or CPF of the author
    int cOrgao = 0;
    QString chCTe;
    QDateTime dhEvento = DataHoraNaoInformada();
    TTipoEventoDFe tpEvento = TTipoEventoDFe::tevNaoMapeado;
    int nSeqEvento = 0;
    QString versaoEvento; // filled by the answer reader
    TDetEvento detEvento;

    // The stored cOrgao; when 0, the state code in the first two characters of chCTe (0 when
    // they are not digits).
    int GetcOrgao() const;
    // The fixed description of tpEvento (empty for a type without one).
    QString GetDescEvento() const;
    // The six-digit code of tpEvento; empty when the conversion fails.
    QString GetTipoEvento() const;
};

// The authority's answer to one event.
class TRetInfEvento
{
public:
    QString Id;
    TFisTipoAmbiente tpAmb{};
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    QString chCTe;
    TTipoEventoDFe tpEvento = TTipoEventoDFe::tevNaoMapeado;
    QString xEvento;
    int nSeqEvento = 0;
    QString CNPJDest;
    QString emailDest;
    QDateTime dhRegEvento = DataHoraNaoInformada();
    QString nProt;
    QString XML;         // the answer's infEvento element as received
    QString NomeArquivo; // where the event service saved the processed event
};

class TInfEventoCollectionItem
{
public:
    TInfEvento InfEvento;
    TSignature signature;
    TRetInfEvento RetInfEvento;
};
using TInfEventoCollection = TFisObjectList<TInfEventoCollectionItem>;

class TRetInfEventoCollectionItem
{
public:
    TRetInfEvento RetInfEvento;
};
using TRetInfEventoCollection = TFisObjectList<TRetInfEventoCollectionItem>;

} // namespace fiscte
