#pragma once

// TNFeXmlWriter: one document model TNFe written as the XML of an NF-e (model 55) or NFC-e
// (model 65), layouts 2.00 to 4.00. Values are never refused: every missing, oversized or invalid
// value becomes one alert of ListaDeAlertas and the document is always completed. The access key
// and the values listed below are written back into the model (callers rely on them): infNFe.Id,
// ide.cDV, ide.cNF, the signature's reference URI, the homologation dest.xNome and item 1
// xProd, dest.indIEDest before 3.10, "SEM GTIN" in cEAN / cEANTrib.
//
// Generations run one at a time in the process (the time-zone settings and the municipality
// lookup they read are process-wide).

#include "documents/core/FisXmlWriter.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/nfe/xml/writer/TabelaTagsNFe.h"

#include <QString>

#include <initializer_list>

enum class TGeracaoTagAssinatura : std::uint8_t {
    gtaSempre,
    gtaNunca,
    gtaSeAssinada,
    gtaSeNaoAssinada
};

class TNFeXmlWriterOptions : public TFisXmlWriterOptions
{
public:
    bool CompletarNumeroEndereco = false;
    bool GerarIPINaoTributado = true;
    bool NormatizarMunicipios = false;
    TGeracaoTagAssinatura GeracaoAssinatura = TGeracaoTagAssinatura::gtaSeAssinada;
    QString PathArquivoMunicipios;
    bool ConferirInscricoes = false;
    bool ConferirCodigoServico = false;
    bool CamposFatObrigatorios = true;
    TForcarGeracaoTag ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtNunca;
    TForcarGeracaoTag ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtNunca;
};

struct TTabelaContribuicaoNFe;
struct TValoresContribuicaoNFe;

class TNFeXmlWriter : public TFisXmlWriter
{
public:
    explicit TNFeXmlWriter(TNFe &nfe);
    ~TNFeXmlWriter() override;

    // Builds Document() from the model and fills ListaDeAlertas; true.
    bool GerarXml() override;
    TNFeXmlWriterOptions &Opcoes()
    {
        return static_cast<TNFeXmlWriterOptions &>(TFisXmlWriter::Opcoes());
    }

    TNFe &NFe;
    QString ChaveNFe;
    bool Versao310 = false;
    TTipoCampoXml TipoCampoAliquota = TTipoCampoXml::ctDecimal2;
    TTipoCampoXml TipoCampoValorUnitario = TTipoCampoXml::ctDecimal10;
    bool PossuiGrupoIBSCBS = false;
    int IdCSRT = 0;
    QString CSRT;

protected:
    std::unique_ptr<TFisXmlWriterOptions> CreateOptions() override;

private:
    using TNo = std::unique_ptr<TFisXmlNode>;

    // The version of the layout is at least v (2.00, 3.00, 3.10, 4.00).
    bool Desde(double v) const;
    bool EhNFe() const { return NFe.ide.mod == 55; }

    // One field element of a table row, attached to the parent, then the row's check on the
    // value (or on `verificado`). The occurrence of the row unless one is given.
    TFisXmlNode *Campo(TFisXmlNode &pai, const TagsNFe::TTag &t, const Variant &valor);
    TFisXmlNode *Campo(TFisXmlNode &pai, const TagsNFe::TTag &t, const Variant &valor,
                       TagsNFe::TOcorrencia ocorrencia);
    TFisXmlNode *CampoVerificando(TFisXmlNode &pai, const TagsNFe::TTag &t, const Variant &valor,
                                  const Variant &verificado);
    TNo No(const TagsNFe::TTag &t, const Variant &valor, TagsNFe::TOcorrencia ocorrencia);
    void Verificar(const TagsNFe::TTag &t, const Variant &valor);
    void Alerta(const TagsNFe::TTag &t, const QString &mensagem);
    // "Número de ocorrências maior que o máximo permitido - Máximo " + the limit.
    void AlertaOcorrencias(const QString &id, const QString &tag, int maximo,
                           const QString &descricao = QString());

    TNo GerarInfNFe();
    // Identification and referenced documents.
    TNo GerarIde();
    void GerarNFref(TFisXmlNode &ide);
    TNo GerarRefNFe(const TNFrefCollectionItem &item);
    TNo GerarRefNF(const TNFrefCollectionItem &item);
    TNo GerarRefNFP(const TNFrefCollectionItem &item);
    TNo GerarRefCTe(const TNFrefCollectionItem &item);
    TNo GerarRefECF(const TNFrefCollectionItem &item);
    // Parties.
    TNo GerarEmit();
    TNo GerarEnderEmit();
    TNo GerarAvulsa();
    TNo GerarDest();
    TNo GerarEnderDest(QString &ufEscrita);
    TNo GerarRetirada();
    TNo GerarEntrega();
    template <typename TLocal>
    TNo GerarLocal(const TLocal &local, const TagsNFe::TTag (&tags)[14], const char *nome,
                   const char *idCNPJ, const char *idCPF, bool verificaResolvidos);
    void GerarAutXML(TFisXmlNode &infNFe);
    TNo GerarAgropecuario();
    void GerarDefensivo(TFisXmlNode &agropecuario);
    // Items and products.
    void GerarDet(TFisXmlNode &infNFe);
    TNo GerarProd(int item);
    void GerarNVE(TFisXmlNode &prod, int item);
    void GerarDI(TFisXmlNode &prod, int item);
    void GerarAdi(TFisXmlNode &di, int item, int indiceDI);
    void GerarDetExport(TFisXmlNode &prod, int item);
    void GerarRastro(TFisXmlNode &prod, int item);
    // Product special groups.
    TNo GerarVeicProd(int item);
    void GerarMed(TFisXmlNode &prod, int item);
    void GerarArma(TFisXmlNode &prod, int item);
    TNo GerarComb(int item);
    TNo GerarCIDE(int item);
    TNo GerarEncerrante(int item);
    void GerarOrigComb(TFisXmlNode &comb, int item);
    TNo GerarICMSComb(int item);
    TNo GerarICMSInter(int item);
    TNo GerarICMSCons(int item);
    // Presumed credits of the product (gCred), appended to prod.
    void GerarGCred(TFisXmlNode &prod, int item);

    // Item taxes: the imposto frame and ICMS.
    TNo GerarImposto(int item);
    TNo GerarICMS(int item);
    // The text after "ICMS" in the subgroup name of a CST; empty for a CST without a group.
    QString SufixoGrupoICMS(TCSTIcms cst) const;
    bool DeveGerarTagRejeicao938();
    bool DeveGerarTagRejeicao906();
    // The runs of tags several ICMS subgroups share.
    void GerarBlocoST(TFisXmlNode &g, const fisnfe::TICMS &c, bool pMVASTDuasCasas = false);
    void GerarBlocoFCP(TFisXmlNode &g, const fisnfe::TICMS &c, TagsNFe::TOcorrencia ocorrencia);
    void GerarBlocoFCPST(TFisXmlNode &g, const fisnfe::TICMS &c, TagsNFe::TOcorrencia ocorrencia);
    void GerarBlocoDeson(TFisXmlNode &g, const fisnfe::TICMS &c);
    void GerarBlocoSTDeson(TFisXmlNode &g, const fisnfe::TICMS &c);
    void GerarBlocoPart(TFisXmlNode &g, const fisnfe::TICMS &c, bool partilha);
    void GerarBlocoEfet(TFisXmlNode &g, const fisnfe::TICMS &c, bool todasVersoes);
    void GerarBlocoFCPDif(TFisXmlNode &g, const fisnfe::TICMS &c);
    void GerarRetidosST(TFisXmlNode &g, const fisnfe::TICMS &c, bool todasVersoes);
    // The subgroups of the normal regime, the monophase ones and the Simples Nacional ones.
    void GerarICMSRegimeNormal(TFisXmlNode &icms, const fisnfe::TICMS &c);
    void GerarICMSMonofasico(TFisXmlNode &icms, const fisnfe::TICMS &c);
    void GerarICMSSN(TFisXmlNode &icms, const fisnfe::TICMS &c);
    void GerarICMS40(TFisXmlNode &g, const fisnfe::TICMS &c);
    void GerarICMS51(TFisXmlNode &g, const fisnfe::TICMS &c);
    void GerarICMS60(TFisXmlNode &g, const fisnfe::TICMS &c);
    void GerarICMS90(TFisXmlNode &g, const fisnfe::TICMS &c, bool partilha);
    void GerarICMSST(TFisXmlNode &g, const fisnfe::TICMS &c);
    // IPI, II, PIS, COFINS and their substitution groups.
    TNo GerarIPI(int item);
    TNo GerarII(int item);
    TNo GerarPIS(int item);
    TNo GerarPISST(int item);
    TNo GerarCOFINS(int item);
    TNo GerarCOFINSST(int item);
    TNo GerarContribuicao(const QString &grupo, const TTabelaContribuicaoNFe &t,
                          const TagsNFe::TTag &tagCST, const QString &cst,
                          const TValoresContribuicaoNFe &v);
    TNo GerarContribuicaoST(const QString &grupo, const TTabelaContribuicaoNFe &t,
                            const TagsNFe::TTag &tagIndicador, const QString &indicador,
                            const TValoresContribuicaoNFe &v);
    // ISSQN, the interstate destination ICMS, the returned tax and the item observations.
    TNo GerarISSQN(int item);
    TNo GerarICMSUFDest(int item);
    TNo GerarImpostoDevol(int item);
    TNo GerarObsItem(int item);
    // The tax-reform groups of the item and its referenced document.
    TNo GerarIS(int item);
    TNo GerarIBSCBS(int item);
    TNo GerarGIBSCBS(const TgIBSCBS &g);
    TNo GerarGIBSUF(const TgIBSUF &g);
    TNo GerarGIBSMun(const TgIBSMun &g);
    TNo GerarGCBS(const TgCBS &g);
    TNo GerarGDif(const TgDif &g);
    TNo GerarGDevTrib(const TgDevTrib &g);
    TNo GerarGRed(const TgRed &g);
    TNo GerarGALCZFMCBS(const TgALCZFMCBS &g);
    TNo GerarGTribRegular(const TgTribRegular &g);
    TNo GerarGTribCompraGov(const TgTribCompraGov &g);
    TNo GerarGIBSCBSMono(const TgIBSCBSMono &g);
    TNo GerarGTransfCred(const TgTransfCred &g);
    TNo GerarGAjusteCompet(const TgAjusteCompet &g);
    TNo GerarGEstornoCred(const TgEstornoCred &g);
    TNo GerarGCredPresOper(const TgCredPresOper &g);
    TNo GerarGCredPres(const TgIBSCBSCredPres &g, const QString &nome);
    TNo GerarGCredPresIBSZFM(const TCredPresIBSZFM &g);
    TNo GerarDFeReferenciado(int item);
    // ide's government purchase is set (entity and operation types both given).
    bool CompraGovernamental() const;
    // One observation (obsCont / obsFisco of the item or of infAdic) with its xCampo attribute.
    void GerarObservacao(TFisXmlNode &pai, const QString &nome, const QString &xCampo,
                         const QString &xTexto, const TagsNFe::TTag &tCampo,
                         const TagsNFe::TTag &tTexto);

    // Totals.
    TNo GerarTotal();
    TNo GerarICMSTot();
    TNo GerarISSQNtot();
    TNo GerarRetTrib();
    TNo GerarISTot(const TISTot &t);
    TNo GerarIBSCBSTot(const TIBSCBSTot &t);
    TNo GerarTotGIBS(const TgIBSTot &g);
    TNo GerarTotGIBSUF(const TgIBSUFTot &g);
    TNo GerarTotGIBSMun(const TgIBSMunTot &g);
    TNo GerarTotGCBS(const TgCBSTot &g);
    TNo GerarTotGMono(const TgMono &g);
    TNo GerarTotGEstornoCred(const TgEstornoCred &g);
    // Transport.
    TNo GerarTransp();
    TNo GerarTransporta();
    TNo GerarRetTransp();
    TNo GerarVeicTransp();
    void GerarReboque(TFisXmlNode &transp);
    void GerarVol(TFisXmlNode &transp);
    void GerarLacres(TFisXmlNode &vol, int volume);
    // Billing, payment, intermediary and advance payments.
    TNo GerarCobr();
    TNo GerarFat();
    void GerarDup(TFisXmlNode &cobr);
    void GerarPag(TFisXmlNode &infNFe);
    TNo GerarInfIntermed();
    TNo GerarGPagAntecipado();
    // Additional information and the closing groups.
    TNo GerarInfAdic();
    void GerarObsCont(TFisXmlNode &infAdic);
    void GerarObsFisco(TFisXmlNode &infAdic);
    void GerarProcRef(TFisXmlNode &infAdic);
    TNo GerarExporta();
    TNo GerarCompra();
    TNo GerarCana();
    void GerarForDia(TFisXmlNode &cana);
    void GerarDeduc(TFisXmlNode &cana);
    TNo GerarInfRespTec();
    TNo GerarProtNFe();
    TNo GerarGCompraGov();

    // A fixed-point value as the field helpers take it.
    static Variant Valor(const Currency &c) { return Variant(c.ToDouble()); }
    // "Greater than zero", of one value or of any of several.
    static bool Positivo(const Currency &c) { return c > Currency(); }
    static bool AlgumPositivo(std::initializer_list<Currency> valores)
    {
        for (const Currency &v : valores) {
            if (v > Currency())
                return true;
        }
        return false;
    }
    static bool AlgumPositivo(std::initializer_list<double> valores)
    {
        for (double v : valores) {
            if (v > 0)
                return true;
        }
        return false;
    }
};
