#pragma once

// The NF-e event model: the event header (TInfEvento) with its detail (TDetEvento) and the detail's
// item groups, the authority's result of one event (TRetInfEvento) and the events of one request
// batch (TInfEventoCollection). Several names repeat classes of the NF-e model and of the CT-e
// chain, so the event classes live in the namespace EventoNFe.

#include "documents/core/FisConversao.h"
#include "documents/core/FisConversaoNFe.h"
#include "documents/core/FisDFeConversao.h"
#include "documents/core/FisXmlBase.h"
#include "documents/core/FisXmlWriter.h"
#include "documents/core/nfe_model/FisNFeItens.h"
#include "documents/core/nfe_model/FisNFeTipos.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace EventoNFe {

// The fixed description (descEvento) of an event type; empty for the types without one.
QString DescricaoTipoEvento(TTipoEventoDFe tipo);

// The conditions of use that a correction letter carries when none is given.
extern const QString TextoCondicaoUsoPadrao;

class TDestinatario
{
public:
    QString UF;
    QString CNPJCPF;
    QString idEstrangeiro;
    QString IE;
};

class TitemPedidoCollectionItem
{
public:
    Currency qtdeItem;
    int numItem = 0;
};
using TitemPedidoCollection = TFisObjectList<TitemPedidoCollectionItem>;

class TautXMLCollectionItem
{
public:
    QString CNPJCPF;
};
using TautXMLCollection = TFisObjectList<TautXMLCollectionItem>;

class TdetPagCollectionItem
{
public:
    TfisIndicadorPagamento indPag = TfisIndicadorPagamento::indPag0;
    TFormaPagamento tPag = TFormaPagamento{};
    QString xPag;
    Currency vPag;
    QDateTime dPag = DataHoraNaoInformada();
    QString CNPJPag;
    QString UFPag;
    QString CNPJIF;
    TtBand tBand = TtBand{};
    QString cAut;
    QString CNPJReceb;
    QString UFReceb;
};
using TdetPagCollection = TFisObjectList<TdetPagCollectionItem>;

class TgIBSgCBS_CredPres
{
public:
    double pCredPres = 0;
    double vCredPres = 0;
};

class TgCredPresCollectionItem
{
public:
    int nItem = 0;
    double vBCCredPres = 0;
    std::unique_ptr<TgIBSgCBS_CredPres> gIBSCredPres = std::make_unique<TgIBSgCBS_CredPres>();
    std::unique_ptr<TgIBSgCBS_CredPres> gCBSCredPres = std::make_unique<TgIBSgCBS_CredPres>();
    TcCredPres cCredPres = TcCredPres{};
};
using TgCredPresCollection = TFisObjectList<TgCredPresCollectionItem>;

// Stock-control groups: a quantity and its unit.
class TgControleEstoque
{
public:
    double qConsumo = 0;
    QString uConsumo;
};
class TgControleEstoqueZFM
{
public:
    double qtde = 0;
    QString unidade;
};
class TgControleEstoquePerecimento
{
public:
    double qPerecimento = 0;
    QString uPerecimento;
};
class TgControleEstoqueImobilizacao
{
public:
    double qImobilizado = 0;
    QString uImobilizado;
};
class TgControleEstoqueComb
{
public:
    double qComb = 0;
    QString uComb;
};
class TgControleEstoqueItemNaoFornecido
{
public:
    double qNaoFornecida = 0;
    QString uNaoFornecida;
};
class TgControleEstoquePerecimentoForn
{
public:
    double qPerecimento = 0;
    QString uPerecimento;
    double vCBS = 0;
    double vIBS = 0;
};

class TgConsumoCollectionItem
{
public:
    int nItem = 0;
    double vIBS = 0;
    double vCBS = 0;
    std::unique_ptr<TgControleEstoque> gControleEstoque = std::make_unique<TgControleEstoque>();
    std::unique_ptr<TDFeReferenciado> DFeReferenciado = std::make_unique<TDFeReferenciado>();
};
using TgConsumoCollection = TFisObjectList<TgConsumoCollectionItem>;

// The item of the tax-reform lists whose item carries one stock group.
template <typename TEstoque> class TgItemComEstoque
{
public:
    int nItem = 0;
    double vIBS = 0;
    double vCBS = 0;
    std::unique_ptr<TEstoque> gControleEstoque = std::make_unique<TEstoque>();
};

class TgConsumoZFMCollectionItem : public TgItemComEstoque<TgControleEstoqueZFM>
{
};
class TgPerecimentoCollectionItem : public TgItemComEstoque<TgControleEstoquePerecimento>
{
};
class TgImobilizacaoCollectionItem : public TgItemComEstoque<TgControleEstoqueImobilizacao>
{
};
class TgConsumoCombCollectionItem : public TgItemComEstoque<TgControleEstoqueComb>
{
};
class TgItemNaoFornecidoCollectionItem : public TgItemComEstoque<TgControleEstoqueItemNaoFornecido>
{
};
class TgPerecimentoFornCollectionItem : public TgItemComEstoque<TgControleEstoquePerecimentoForn>
{
};
using TgConsumoZFMCollection = TFisObjectList<TgConsumoZFMCollectionItem>;
using TgPerecimentoCollection = TFisObjectList<TgPerecimentoCollectionItem>;
using TgImobilizacaoCollection = TFisObjectList<TgImobilizacaoCollectionItem>;
using TgConsumoCombCollection = TFisObjectList<TgConsumoCombCollectionItem>;
using TgItemNaoFornecidoCollection = TFisObjectList<TgItemNaoFornecidoCollectionItem>;
using TgPerecimentoFornCollection = TFisObjectList<TgPerecimentoFornCollectionItem>;

class TgCreditoCollectionItem
{
public:
    int nItem = 0;
    double vCredIBS = 0;
    double vCredCBS = 0;
};
using TgCreditoCollection = TFisObjectList<TgCreditoCollectionItem>;

class TDetEvento
{
public:
    TDetEvento();
    ~TDetEvento();
    TDetEvento(const TDetEvento &) = delete;
    TDetEvento &operator=(const TDetEvento &) = delete;

    QString descEvento;
    QString xCorrecao;
    const QString &xCondUso() const { return xCondUso_; }
    // Stores the text; an empty text stores the standard conditions of use instead.
    void SetxCondUso(const QString &valor);
    QString nProt;
    QString xJust;
    int cOrgaoAutor = 0;
    TtpAutor tpAutor = TtpAutor::tpAutor1;
    QString verAplic;
    QDateTime dhEmi = DataHoraNaoInformada();
    TtpNF tpNF = TtpNF::tpNFEntrada;
    QString IE;
    std::unique_ptr<TDestinatario> dest;
    Currency vNF;
    Currency vICMS;
    Currency vST;
    std::unique_ptr<TitemPedidoCollection> itemPedido;
    QString idPedidoCancelado;
    QString chNFeRef;
    QDateTime dhEntrega = DataHoraNaoInformada();
    QString nDoc;
    QString xNome;
    double latGPS = 0;
    double longGPS = 0;
    QString hashComprovante;
    QDateTime dhHashComprovante = DataHoraNaoInformada();
    QString nProtEvento;
    std::unique_ptr<TautXMLCollection> autXML;
    TtpAutorizacao tpAutorizacao = TtpAutorizacao::tpAutorizacao0;
    QDateTime dhTentativaEntrega = DataHoraNaoInformada();
    int nTentativa = 0;
    TtpMotivo tpMotivo = TtpMotivo::tpMotivo1;
    QString xJustMotivo;
    QString hashTentativaEntrega;
    QDateTime dhHashTentativaEntrega = DataHoraNaoInformada();
    QString UF;
    std::unique_ptr<TdetPagCollection> detPag;
    QString tpEventoAut;
    std::unique_ptr<TgCredPresCollection> gCredPres;
    std::unique_ptr<TgConsumoCollection> gConsumo;
    std::unique_ptr<TgPerecimentoCollection> gPerecimento;
    std::unique_ptr<TgImobilizacaoCollection> gImobilizacao;
    std::unique_ptr<TgConsumoCombCollection> gConsumoComb;
    std::unique_ptr<TgCreditoCollection> gCredito;
    TIndAceitacao indAceitacao() const { return indAceitacao_; }
    void SetindAceitacao(TIndAceitacao valor) { indAceitacao_ = valor; }
    std::unique_ptr<TgConsumoZFMCollection> gConsumoZFM;
    std::unique_ptr<TgPerecimentoFornCollection> gPerecimentoForn;
    std::unique_ptr<TgItemNaoFornecidoCollection> gItemNaoFornecido;
    QDateTime dPrevEntrega = DataHoraNaoInformada();

private:
    QString xCondUso_;
    TIndAceitacao indAceitacao_ = TIndAceitacao::indAceitacao0;
};

class TInfEvento
{
public:
    TInfEvento();
    ~TInfEvento();
    TInfEvento(const TInfEvento &) = delete;
    TInfEvento &operator=(const TInfEvento &) = delete;

    QString Id;
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taProducao;
    QString CNPJ;
    int cOrgao = 0;
    QString chNFe;
    QDateTime dhEvento = DataHoraNaoInformada();
    TTipoEventoDFe tpEvento = TTipoEventoDFe::tevNaoMapeado;
    int nSeqEvento = 0;
    QString verEvento;
    std::unique_ptr<TDetEvento> detEvento;

    // The description of tpEvento (empty for a type without one).
    QString GetDescEvento() const;
    // The six-digit code of tpEvento; empty when the conversion fails.
    QString GetTipoEvento() const;
    // The stored cOrgao; when 0, the state code in the first two characters of chNFe (0 when
    // they are not a number).
    int GetcOrgao() const;
};

class TRetchNFePendCollectionItem
{
public:
    QString chNFePend;
};
using TRetchNFePendCollection = TFisObjectList<TRetchNFePendCollectionItem>;

class TRetInfEvento
{
public:
    TRetInfEvento();
    ~TRetInfEvento();
    TRetInfEvento(const TRetInfEvento &) = delete;
    TRetInfEvento &operator=(const TRetInfEvento &) = delete;

    QString Id;
    QString NomeArquivo;
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taProducao;
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    QString chNFe;
    TTipoEventoDFe tpEvento = TTipoEventoDFe::tevNaoMapeado;
    QString xEvento;
    int nSeqEvento = 0;
    QString CNPJDest;
    QString emailDest;
    int cOrgaoAutor = 0;
    QDateTime dhRegEvento = DataHoraNaoInformada();
    QString nProt;
    std::unique_ptr<TRetchNFePendCollection> chNFePend;
    QString XML;
};

class TRetInfEventoCollectionItem
{
public:
    std::unique_ptr<TRetInfEvento> RetInfEvento = std::make_unique<TRetInfEvento>();
};
using TRetInfEventoCollection = TFisObjectList<TRetInfEventoCollectionItem>;

class TInfEventoCollectionItem
{
public:
    std::unique_ptr<TInfEvento> InfEvento = std::make_unique<TInfEvento>();
    std::unique_ptr<TSignature> signature = std::make_unique<TSignature>();
    std::unique_ptr<TRetInfEvento> RetInfEvento = std::make_unique<TRetInfEvento>();
};
using TInfEventoCollection = TFisObjectList<TInfEventoCollectionItem>;

// The request of the event reception service: the events of one batch written as envEvento.
// Values are never refused; problems become alerts of the writer. Accent removal is switched off
// for the first event whose type carries accented texts and stays off for the writer's life.
// The author of an event as the NF-e and CT-e event writers write it: CNPJ (HP10) for a
// 14-character document, CPF (HP11) otherwise, each with its "Conteúdo inválido" alert.
void AdicionarAutorEvento(TFisXmlWriter &w, TFisXmlNode &pai, const QString &documento);

class TEventoNFe : public TFisXmlWriter
{
public:
    TEventoNFe();
    ~TEventoNFe() override;

    qint64 idLote = 0;
    std::unique_ptr<TInfEventoCollection> Evento = std::make_unique<TInfEventoCollection>();
    QString Versao;
    QString XML;

    // Builds XML from Evento, idLote and Versao and fills every InfEvento.Id; true.
    bool GerarXml() override;
    TFisXmlWriterOptions &GetOpcoes() { return Opcoes(); }

protected:
    std::unique_ptr<TFisXmlWriterOptions> CreateOptions() override;

private:
    std::unique_ptr<TFisXmlNode> GerarEvento(TInfEventoCollectionItem &item);
    std::unique_ptr<TFisXmlNode> GerarInfEvento(TInfEvento &inf);
    void GerarAutor(TFisXmlNode &pai, const TInfEvento &inf);
    std::unique_ptr<TFisXmlNode> GerarDetEvento(const TInfEvento &inf);
    void GerarDetalheClassico(TFisXmlNode &det, const TInfEvento &inf);
    void GerarDetalheIBSCBS(TFisXmlNode &det, const TInfEvento &inf);
    void GerarEPEC(TFisXmlNode &det, const TInfEvento &inf);
    void GerarDestEPEC(TFisXmlNode &dest, const TDestinatario &d);
    void GerarDetPag(TFisXmlNode &det, const TDetEvento &d);
    void Adicionar(TFisXmlNode &pai, TTipoCampoXml tipo, const QString &id, const QString &tag,
                   int min, int max, int ocorrencia, const Variant &valor,
                   const QString &descricao = QString());
    void AlertaOcorrencias(const QString &tag, int quantidade, int maximo);
};

} // namespace EventoNFe
