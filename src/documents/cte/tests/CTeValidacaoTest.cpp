// The validation service: the modal schema found by name in the configured schema folder, the
// document schema through the component's locator, and the two forms of a failure's message.

#include "documents/cte/validacao/CTeValidacao.h"
#include "documents/core/FisDFe.h"
#include "documents/cte/tests/CTeReferencia.h"
#include "documents/nfe/tests/NotasReferencia.h"
#include "testsupport/CaminhosTeste.h"

#include <gtest/gtest.h>

namespace fiscte {

namespace {

// A component whose schema folder is the build's assembly of our CT-e schemas.
class CTeValidacao : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each TEST_F, so a test may move the schema folder
    // or change ExibirErroSchema and the next one starts again from these two settings.
    void SetUp() override
    {
        dfe.Configuracoes().ArquivosConf().SetPathSchemas(PastaSchemasCTeTeste());
        dfe.Configuracoes().GeralConf().SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    }

    // Validates and returns the raised message (empty when valid).
    QString Validar(const TCTe &cte, const QString &texto, const QString &alertas = QString())
    {
        // EFisCTeException becomes a returned text, so the case tables can compare messages as
        // strings. An exception of an unrelated type passes through and fails the test, which
        // keeps an unexpected error from being read as a schema message.
        try {
            ValidarCTe(dfe, cte, texto, alertas, mensagens);
        } catch (const EFisCTeException &e) {
            return e.Message();
        }
        // ValidarCTe fills mensagens as an output, and a success has to leave the short message
        // empty. The object lives as long as the fixture, so a loop of documents also shows that
        // no text builds up between calls.
        EXPECT_TRUE(mensagens.Mensagem.isEmpty());
        return QString();
    }

    TFisDFe dfe;
    // Filled by ValidarCTe even when it raises, so a test can still read both forms here after
    // Validar has returned the one that was raised.
    TMensagensValidacaoCTe mensagens;
};

// A document kind for which ValidaModalSeparado is false: the validation goes straight to the
// document schema. It has the signature of the Preparar functions so that it can stand in the
// tables below. The service type is set last, over whatever the preparation and the variant left
// there.
void CTeOSValores(TCTe &cte)
{
    PrepararCTeOS(cte);
    AplicarVarianteCTe(cte, "ICMS20");
    cte.ide.tpServ = TtpServ::svTranspValores;
}

} // namespace

TEST(CTeValidacaoModal, SchemaAndFileNamedAfterTheModalGroup)
{
    struct Caso
    {
        const char *xml;
        const char *arquivo;
    };
    // The group is recognised by its whole element name: rodoOS must not be taken for rodo,
    // although it begins with the same letters. The aereo case holds an empty element followed by
    // an open and close pair and still gives a single answer.
    const Caso casos[] = {
        {"<infModal versaoModal=\"4.00\"><rodo><RNTRC>1</RNTRC></rodo></infModal>",
         "cteModalRodoviario"},
        {"<infModal versaoModal=\"4.00\"><rodoOS><TAF>1</TAF></rodoOS></infModal>",
         "cteModalRodoviarioOS"},
        {"<infModal versaoModal=\"4.00\"><aereo/><aereo></aereo></infModal>", "cteModalAereo"},
        {"<infModal versaoModal=\"4.00\"><aquav></aquav></infModal>", "cteModalAquaviario"},
        {"<infModal versaoModal=\"4.00\"><duto></duto></infModal>", "cteModalDutoviario"},
        {"<infModal versaoModal=\"4.00\"><ferrov></ferrov></infModal>", "cteModalFerroviario"},
        {"<infModal versaoModal=\"4.00\"><multimodal></multimodal></infModal>", "cteMultiModal"},
        // Outside infModal nothing counts; an empty infModal names no group.
        {"<rodo></rodo><infModal versaoModal=\"4.00\"/>", "Erro"},
        {"<CTe/>", "Erro"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.xml);
        const QString xml = QString::fromLatin1(c.xml);
        EXPECT_EQ(ConverteSchemaCTeParaStr(ObterSchemaModal(xml)), QLatin1String(c.arquivo));
        // The folder has no final slash here, so one is added. The layout number becomes the
        // suffix, 4 giving "_v4.00.xsd". A path is built even when no group was found, and then
        // its file is "Erro_v4.00.xsd".
        EXPECT_EQ(ObterArquivoSchemaModal(QStringLiteral("/opt/orvalek/Schemas"), xml, 4),
                  QStringLiteral("/opt/orvalek/Schemas/") + QLatin1String(c.arquivo) +
                      QStringLiteral("_v4.00.xsd"));
    }
    const QString rodo = QString::fromLatin1(casos[0].xml);
    // A folder that already ends in a slash gets no second one: "/s/" with layout 3 gives
    // "/s/cteModalRodoviario_v3.00.xsd".
    EXPECT_EQ(ObterArquivoSchemaModal(QStringLiteral("/s/"), rodo, 3),
              QStringLiteral("/s/cteModalRodoviario_v3.00.xsd"));
    // A layout number of zero gives an empty path, not a name ending in "_v0.00.xsd".
    EXPECT_TRUE(ObterArquivoSchemaModal(QStringLiteral("/s/"), rodo, 0).isEmpty());
}

TEST(CTeValidacaoModal, PartRebuiltInTheNamespaceWithoutItsOwnDeclaration)
{
    const QString esperado = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><rodo "
        "xmlns=\"http://www.portalfiscal.inf.br/cte\"><RNTRC>12345678</RNTRC></rodo>");
    // A declaration of the CT-e namespace on the group or inside it goes, whatever its case.
    for (const char *xml : {
             "<infModal versaoModal=\"4.00\">\n  <rodo><RNTRC>12345678</RNTRC></rodo>\n</infModal>",
             "<infModal versaoModal=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\"><rodo "
             "xmlns='HTTP://WWW.PORTALFISCAL.INF.BR/CTE'> <RNTRC>12345678</RNTRC> "
             "</rodo></infModal>",
         }) {
        SCOPED_TRACE(xml);
        // Both inputs end in the same text. The namespace has to be written on the group because
        // the infModal that could carry it is left out of the part. A declaration kept beside the
        // new one would put xmlns twice on the element, which is not well-formed XML. The blanks
        // between the tags go as well.
        EXPECT_EQ(ExtrairModalCTe(QString::fromLatin1(xml)), esperado);
    }
    EXPECT_TRUE(ExtrairModalCTe(QStringLiteral("<infModal versaoModal=\"4.00\"/>")).isEmpty());
    // The rodo group is opened but not closed, so there is no complete part to return and the
    // result is empty, just as for an infModal without content.
    EXPECT_TRUE(ExtrairModalCTe(QStringLiteral("<infModal><rodo><RNTRC/></infModal>")).isEmpty());
}

TEST(CTeValidacaoModal, KindAndSeparateModalByModelTypeAndService)
{
    struct Caso
    {
        int mod;
        TtpCTe tpCTe;
        TModal modal;
        TtpServ tpServ;
        TModeloCTe modelo;
        bool modalSeparado;
    };
    // The CT-e type is looked at before the model number: model 67 with ctSubstCTeSimp is still
    // moCTeSimp. For the CT-e OS, the separate modal is wanted for road transport of people, and
    // neither valuables nor the air modal gets it. A complement has none, and an unset model (0)
    // counts as moCTe but without a modal part.
    const Caso casos[] = {
        {57, TtpCTe::ctNormal, TModal::mdAereo, TtpServ::svNormal, TModeloCTe::moCTe, true},
        {57, TtpCTe::ctSubstituto, TModal::mdRodoviario, TtpServ::svNormal, TModeloCTe::moCTe,
         true},
        {57, TtpCTe::ctComplemento, TModal::mdRodoviario, TtpServ::svNormal, TModeloCTe::moCTe,
         false},
        {57, TtpCTe::ctCTeSimp, TModal::mdRodoviario, TtpServ::svNormal, TModeloCTe::moCTeSimp,
         true},
        {67, TtpCTe::ctSubstCTeSimp, TModal::mdAquaviario, TtpServ::svNormal, TModeloCTe::moCTeSimp,
         false},
        {67, TtpCTe::ctNormal, TModal::mdRodoviario, TtpServ::svTranspPessoas, TModeloCTe::moCTeOS,
         true},
        {67, TtpCTe::ctNormal, TModal::mdRodoviario, TtpServ::svTranspValores, TModeloCTe::moCTeOS,
         false},
        {67, TtpCTe::ctNormal, TModal::mdAereo, TtpServ::svTranspPessoas, TModeloCTe::moCTeOS,
         false},
        {64, TtpCTe::ctNormal, TModal::mdRodoviario, TtpServ::svGTV, TModeloCTe::moGTVe, false},
        {0, TtpCTe::ctNormal, TModal::mdRodoviario, TtpServ::svNormal, TModeloCTe::moCTe, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << c.mod << " tpCTe " << int(c.tpCTe));
        TCTe cte;
        cte.ide.mod = c.mod;
        cte.ide.tpCTe = c.tpCTe;
        cte.ide.modal = c.modal;
        cte.ide.tpServ = c.tpServ;
        EXPECT_EQ(ModeloValidacaoCTe(cte), c.modelo);
        EXPECT_EQ(ValidaModalSeparado(cte), c.modalSeparado);
    }
}

TEST(CTeValidacaoModal, DocumentSchemaFoundByServiceAndVersion)
{
    TFisDFe dfe;
    dfe.Configuracoes().ArquivosConf().SetPathSchemas(PastaSchemasCTeTeste());
    // The path is read back from the configuration because the names below are appended to it
    // directly: the stored folder must already end in a separator.
    const QString pasta = dfe.Configuracoes().ArquivosConf().PathSchemas();
    EXPECT_EQ(ObterArquivoSchemaCTe(dfe, TServicoWebCTe::swRecepcao, 4),
              pasta + QStringLiteral("CTe_v4.00.xsd"));
    // swRecepcaoSinc and swRecepcao lead to the same CTe schema. Between these two checks just the
    // version in the file name changes.
    EXPECT_EQ(ObterArquivoSchemaCTe(dfe, TServicoWebCTe::swRecepcaoSinc, 3),
              pasta + QStringLiteral("CTe_v3.00.xsd"));
    EXPECT_EQ(ObterArquivoSchemaCTe(dfe, TServicoWebCTe::swRecepcaoOS, 4),
              pasta + QStringLiteral("CTeOS_v4.00.xsd"));
    EXPECT_EQ(ObterArquivoSchemaCTe(dfe, TServicoWebCTe::swRecepcaoGTVe, 4),
              pasta + QStringLiteral("GTVe_v4.00.xsd"));
    EXPECT_EQ(ObterArquivoSchemaCTe(dfe, TServicoWebCTe::swRecepcaoSimp, 4),
              pasta + QStringLiteral("CTeSimp_v4.00.xsd"));
    // No schema of ours for the 2.00 CT-e, none for a service without a schema.
    EXPECT_TRUE(ObterArquivoSchemaCTe(dfe, TServicoWebCTe::swRecepcao, 2).isEmpty());
    EXPECT_TRUE(ObterArquivoSchemaCTe(dfe, TServicoWebCTe::swURLQRCode, 4).isEmpty());
}

// Every kind, signed with the test PKI, passes the service: its modal part against the modal
// schema of its version, then the document against its kind's schema.
TEST_F(CTeValidacao, SignedDocumentOfEveryKindPasses)
{
    // preparar fills the document from nothing and variante then alters it, so the order of the
    // two calls matters. A null variante leaves the prepared document as it is.
    struct Caso
    {
        const char *nome;
        void (*preparar)(TCTe &);
        const char *variante;
    };
    const Caso casos[] = {
        {"road CT-e 4.00", PrepararCTeRodoviario400, nullptr},
        {"road CT-e 3.00", PrepararCTe300, nullptr},
        {"air CT-e", PrepararCTeRodoviario400, "Aereo"},
        {"water CT-e", PrepararCTeRodoviario400, "Aquaviario"},
        {"rail CT-e", PrepararCTeRodoviario400, "Ferroviario"},
        {"pipeline CT-e", PrepararCTeRodoviario400, "Dutoviario"},
        {"multimodal CT-e", PrepararCTeRodoviario400, "Multimodal"},
        {"CT-e OS", PrepararCTeOS, "ICMS20"},
        {"CT-e OS of valuables (no modal)", CTeOSValores, nullptr},
        {"GTV-e", PrepararGTVe, nullptr},
        {"simplified CT-e", PrepararCTeSimp, "ICMS20"},
        {"road CT-e, every IBS/CBS group", PrepararCTeRodoviario400, "IBSCBSCompleto"},
        {"road CT-e, linked payments", PrepararCTeRodoviario400, "PagamentoVinculado"},
        {"substitute road CT-e, every normal group", PrepararCTeGruposNormais, nullptr},
        {"substitute CT-e 3.00", PrepararCTe300Substituto, nullptr},
        {"CT-e OS, every group", PrepararCTeOSGrupos, nullptr},
        {"substitute simplified CT-e", PrepararCTeSimpSubstituto, nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TCTe cte;
        c.preparar(cte);
        if (c.variante)
            AplicarVarianteCTe(cte, c.variante);
        // The writer must have no complaint before the text is signed. Otherwise a schema error
        // further down could come from incomplete test data and not from the validation service.
        EXPECT_TRUE(AlertasIguais(EscreverCTe(cte).alertas, {}));
        const QString xml = EscreverCTeAssinado(cte);
        // An empty text means that both steps passed. On a failure the signed XML is printed,
        // since the schema message alone does not show the element in its place.
        EXPECT_EQ(Validar(cte, xml), QString()) << xml.toStdString();
    }
}

// A failure names its step, the document number and the alerts; the complete form adds the
// validator's message, and ExibirErroSchema chooses the form raised.
TEST_F(CTeValidacao, FailureNamesItsStepInBothForms)
{
    const QString modal = QStringLiteral("Falha na validação do Modal do Conhecimento: ");
    const QString dados = QStringLiteral("Falha na validação dos dados do Conhecimento: ");
    struct Caso
    {
        const char *nome;
        void (*preparar)(TCTe &);
        const char *de;
        const char *para;
        // A reference to one of the two titles declared above, which outlive the table. It tells
        // the step in which the case must fail.
        const QString &titulo;
        const char *doValidador;
    };
    // Each case spoils one thing. The RNTRC loses a digit, 8 to 7. Renaming just the opening rodo
    // tag hides the group from the modal step. The swap breaks the order of elements that the
    // document schema asks for. The missing root uses the CT-e OS of valuables, which has no
    // separate modal, so that the data step is the one reached.
    const Caso casos[] = {
        {"short RNTRC", PrepararCTeRodoviario400, "<RNTRC>12345678</RNTRC>",
         "<RNTRC>1234567</RNTRC>", modal, "RNTRC"},
        {"no modal group", PrepararCTeRodoviario400, "<rodo>", "<rodox>", modal,
         "Grupo do modal não encontrado no XML"},
        {"swapped mod and serie", PrepararCTeRodoviario400, "<mod>57</mod><serie>1</serie>",
         "<serie>1</serie><mod>57</mod>", dados, "serie"},
        {"no root element", CTeOSValores, "CTeOS", "CTeOSX", dados, "CTeOS não encontrada no XML"},
    };
    for (const bool completa : {true, false}) {
        dfe.Configuracoes().GeralConf().ExibirErroSchema = completa;
        for (const Caso &c : casos) {
            SCOPED_TRACE(std::string(c.nome) + (completa ? " / complete" : " / short"));
            TCTe cte;
            c.preparar(cte);
            QString xml = EscreverCTeAssinado(cte);
            // Without this check a text that is not in the document would make the replacement do
            // nothing, and a valid document would be tested as a broken one. The change comes
            // after signing, yet the failure expected is still the schema's.
            ASSERT_TRUE(xml.contains(QString::fromLatin1(c.de)));
            xml.replace(QString::fromLatin1(c.de), QString::fromLatin1(c.para));
            const QString msg = Validar(cte, xml, QStringLiteral("ALERTA 1\nALERTA 2"));
            const QString curta =
                c.titulo + QString::number(cte.ide.nCT) + QStringLiteral("\nALERTA 1\nALERTA 2");
            // Both forms are filled whatever ExibirErroSchema says, because that setting decides
            // just which of them is raised. The complete form is the short one, a line break and
            // the validator's text, so its start can be checked against the short form.
            EXPECT_EQ(mensagens.Mensagem, curta);
            EXPECT_TRUE(mensagens.MensagemCompleta.startsWith(curta + u'\n'));
            EXPECT_TRUE(mensagens.MensagemCompleta.contains(QString::fromUtf8(c.doValidador)))
                << mensagens.MensagemCompleta.toStdString();
            EXPECT_EQ(msg, completa ? mensagens.MensagemCompleta : mensagens.Mensagem);
        }
    }
}

// The modal schema is taken by name from the configured folder: a folder without it is a
// failure raised, never a success.
TEST_F(CTeValidacao, ModalSchemaMissingFromTheFolderRaises)
{
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    const QString xml = EscreverCTeAssinado(cte);
    // The folder is changed after signing and points to a subfolder that is not part of the schema
    // assembly, so the modal step, which comes first for a road CT-e, finds no file.
    dfe.Configuracoes().ArquivosConf().SetPathSchemas(PastaSchemasCTeTeste() +
                                                      QStringLiteral("/nenhuma"));
    // ValidarCTe is called directly because the type expected here is EFisDFeException, while
    // Validar catches EFisCTeException.
    EXPECT_THROW(ValidarCTe(dfe, cte, xml, QString(), mensagens), EFisDFeException);
}

} // namespace fiscte
