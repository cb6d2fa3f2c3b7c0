#pragma once

// TCTeXmlWriter: one TCTe written as the XML of its kind (CT-e, CT-e OS, GTV-e or simplified
// CT-e), layouts 2.00, 3.00 and 4.00. Values are never refused: every missing, oversized or
// invalid value becomes one alert of ListaDeAlertas and the document is always completed. Written
// back into the model (callers rely on them): infCte.Id, ide.cDV and ide.cCT from the key, the
// country 1058 of party addresses that have none, and the signature's reference URI.
//
// Generations run one at a time in the process under MutexGeracaoDFe (the time-zone setting and
// the municipality lookup they read are process-wide); whoever sets the time zone for a
// generation takes the lock first.

#include "documents/core/FisXmlWriter.h"
#include "documents/cte/model/CTeClasses.h"
#include "documents/nfe/xml/writer/TabelaTagsNFe.h"

#include <QString>

namespace fiscte {

enum class TModoTagAssinatura : std::uint8_t {
    mtaSempre,
    mtaNunca,
    mtaSeAssinado,   // digest, signature value and certificate all given
    mtaSeNaoAssinado // all three empty: a template to be signed
};

class TCTeXmlWriterOptions : public TFisXmlWriterOptions
{
public:
    bool CompletarNumeroEndereco = false;
    bool NormatizarMunicipios = false;
    TModoTagAssinatura ModoTagAssinatura = TModoTagAssinatura::mtaSeAssinado;
    QString PathArquivoMunicipios;
    bool ConferirInscricoes = false;
};

class TCTeXmlWriter : public TFisXmlWriter
{
public:
    explicit TCTeXmlWriter(TCTe &cte);
    ~TCTeXmlWriter() override;

    // Builds Document() from the model and fills ListaDeAlertas; true.
    bool GerarXml() override;
    TCTeXmlWriterOptions &Opcoes()
    {
        return static_cast<TCTeXmlWriterOptions &>(TFisXmlWriter::Opcoes());
    }

    TCTe &CTe;
    TVersaoCTe Versao = TVersaoCTe::ve200;
    TModeloCTe Modelo = TModeloCTe::moCTe;
    int IdCSRT = 0;
    QString CSRT;
    QString ChaveAcesso;

protected:
    std::unique_ptr<TFisXmlWriterOptions> CreateOptions() override;

private:
    using TNo = std::unique_ptr<TFisXmlNode>;
    using TTag = TagsNFe::TTag;

    bool Desde300() const { return Versao != TVersaoCTe::ve200; }

    // One element of a table row attached to the parent, then the row's check on the value.
    TFisXmlNode *Campo(TFisXmlNode &pai, const TTag &t, const Variant &valor);
    TFisXmlNode *Campo(TFisXmlNode &pai, const TTag &t, const Variant &valor,
                       TagsNFe::TOcorrencia ocorrencia);
    void Alerta(const TTag &t, const QString &mensagem);
    void AlertaOcorrencias(const char *id, const char *tag, const char *maximo,
                           const QString &descricao = QString());
    // The date-time with the UTC offset of the document's UF (dh+tz), or without offset.
    QString DataHoraTZ(const QDateTime &dataHora) const;

    // Shared element writers.
    void NormatizarMunicipio(int &cMun, QString &xMun, QString &uf, int cPais);
    TNo MontarEndereco(const QString &nome, const TEndereco &end);
    // The first eight address rows of an address held in Brazil (issuer, GTV-e places).
    void MontarEnderecoNacional(TFisXmlNode &pai, const TEnderEmit &end);
    void MontarIE(TFisXmlNode &pai, const QString &ie, const QString &uf);
    // CNPJ or CPF of a party; abroad CNPJ "00000000000000". Sets a country of 0 to 1058.
    void IdentificarParte(TFisXmlNode &pai, const QString &cnpjcpf, TEndereco &end,
                          const char *idCNPJ, const char *idCPF);

    TNo GerarInfCte();
    // Identification, complement and issuer.
    TNo GerarIde();
    void GerarInicioFim(TFisXmlNode &ide);
    void GerarTomadores(TFisXmlNode &ide);
    TNo GerarToma4();
    TNo GerarGCompraGov();
    TNo GerarCompl();
    TNo GerarFluxo();
    TNo GerarEntrega();
    void GerarObservacoes(TFisXmlNode &pai, const TObsContCollection &lista, const char *nome,
                          const char *descricao);
    TNo GerarEmit();
    // Parties and the service value.
    QString NomeParte(const QString &nome) const;
    template <class TParte>
    TNo GerarParte(TParte &p, TEndereco &ender, const char *grupo, const char *grupoEnder);
    TNo GerarRem();
    TNo GerarExped();
    TNo GerarReceb();
    TNo GerarDest();
    TNo GerarToma();
    TNo GerarVPrest();
    // The components of a service value (vPrest, and each item of a simplified CT-e).
    void GerarComp(TFisXmlNode &pai, const TCompCollection &lista);
    TNo GerarPgtoVinc();
    // Taxes.
    TNo GerarImp();
    bool EscreveIBSCBS() const;
    TNo GerarICMS();
    // vICMSDeson and cBenef, only with a relief above zero.
    void GerarAlivioICMS(TFisXmlNode &grupo, double vICMSDeson, const QString &cBenef);
    TNo GerarICMSUFFim();
    TNo GerarInfTribFed();
    TNo GerarIBSCBS();
    TNo GerarGIBSCBS(const TgIBSCBS &g);
    // gIBSUF, gIBSMun or gCBS: rate, gDif, gDevTrib, gRed, gALCZFMCBS (gCBS only), value.
    void GerarEsferaIBSCBS(TFisXmlNode &pai, const char *nome, const TTag &tAliquota,
                           double aliquota, const TgDif &dif, const TgDevTrib &dev,
                           const TgRed &red, const TgALCZFMCBS *alc, const TTag &tValor,
                           double valor);
    // The normal document, complement and voiding. A key element writes the key without its
    // letter prefix and checks it when not empty (the alert's description, and its id and tag
    // when they differ from the row's).
    void CampoChave(TFisXmlNode &pai, const TTag &t, const QString &chave,
                    const char *descricaoAlerta, const char *idAlerta = nullptr,
                    const char *tagAlerta = nullptr);
    void VerificarPIN(const TTag &t, const QString &pin);
    TNo GerarInfCTeNorm();
    TNo GerarInfCarga(const TInfCarga &c);
    TNo GerarInfDoc();
    void GerarInfNFe(TFisXmlNode &pai, const TInfNFeCollection &lista, bool simplificado);
    void GerarUnidades(TFisXmlNode &pai, const TinfUnidTranspCollection &transp,
                       const TinfUnidCargaCollection &carga);
    void GerarUnidadesCarga(TFisXmlNode &pai, const TinfUnidCargaCollection &lista);
    TNo GerarDocAnt();
    void GerarSeg(TFisXmlNode &infCTeNorm);
    void GerarPeri200(TFisXmlNode &infCTeNorm);
    // infModal with its versaoModal and the group of the modal.
    TNo GerarInfModal();
    // "ISENTO" as held, otherwise the digits (rows of sizes 6 and 8).
    void CampoRNTRC(TFisXmlNode &pai, const TTag &tIsento, const TTag &tNumero,
                    const QString &rntrc);
    // "Conteúdo inválido" under the alert row when the UF is no state abbreviation.
    void VerificarSigla(const TTag &alerta, const QString &uf);
    TNo GerarRodo(const TRodo &r);
    void GerarVeicRodo(TFisXmlNode &rodo, const TVeicCollectionItem &v);
    TNo GerarRodoOS(const TRodoOS &r);
    TNo GerarAereo(const TAereo &a);
    TNo GerarAquav(const TAquav &a);
    TNo GerarFerrov();
    void GerarFerroEnv(TFisXmlNode &pai);
    TNo GerarDuto();
    TNo GerarMultimodal();
    TNo GerarCobr(const TCobr &c);
    TNo GerarInfCteSub(const TInfCteSub &s);
    TNo GerarTomaICMS(const TTomaICMS &t);
    TNo GerarInfServico();
    void GerarInfDocRef(TFisXmlNode &infCTeNorm);
    void GerarInfGTVe(TFisXmlNode &infCTeNorm);
    void GerarComplementoAnulacao(TFisXmlNode &infCte);
    // GTV-e and simplified CT-e.
    TNo GerarLocalGTVe(const char *nome, const TEnderEmit &end);
    TNo GerarDetGTV();
    void GerarDet(TFisXmlNode &infCte);
    TNo GerarInfModalSimp();
    TNo GerarTotal();
    // Closing groups.
    void GerarAutXML(TFisXmlNode &infCte);
    TNo GerarInfRespTec();
    TNo GerarProtCTe();
};

} // namespace fiscte
