// The written documents against our CT-e schemas: the modal part of every reference document and
// modal variant validates against the modal schema of its layout, each modal schema rejects a
// planted fault with the validator's line and element, and every schema file compiles offline.

#include "documents/core/FisDFeSSL.h"
#include "documents/cte/tests/CTeReferencia.h"
#include "platform/files/XmlSchema.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/TestPki.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace fiscte {

namespace {

// Joins the test schema folder and a bare file name with a slash, without checking that the file
// exists. The result serves both Valida and the direct ValidarXmlSchema calls, so the two routes
// read the same file.
QString Schema(const QString &nome)
{
    return PastaSchemasCTeTeste() + QLatin1Char('/') + nome;
}

// Writes the model unsigned with the writer's options left as they are, then cuts out the infModal
// child. The caller must look at `parte` before validating, because both fields are empty when
// there is no child.
TParteModal Modal(TCTe &cte)
{
    return ParteModalCTe(EscreverCTe(cte).xml);
}

// Validates through TDFeSSL, while the fault tests also call ValidarXmlSchema directly to read the
// line and element. Each call builds its own TDFeSSL, so no setting passes from one validation to
// the next, and the library is chosen before validating. `erro` receives the text that the tests
// print on failure.
bool Valida(const QString &xml, const QString &schema, QString &erro)
{
    TDFeSSL ssl;
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    return ssl.ValidarSchemaXml(xml, schema, erro);
}

QString Assinado(TCTe &cte)
{
    return EscreverCTeAssinado(cte);
}

// A reference document of the kit given a tax situation (ICMS20 of the kit's variants).
template <void (*Preparar)(TCTe &)> void Tributado(TCTe &cte)
{
    // The reference comes first because the variant is applied over what it filled. With the
    // preparing function as a template argument, each instance is itself a plain `void (*)(TCTe
    // &)`, which the case table and `conferir` can take where a capturing lambda would not fit.
    Preparar(cte);
    AplicarVarianteCTe(cte, "ICMS20");
}

// The road CT-e carrying a paper invoice and another document beside its NF-e, and billed.
void PrepararCTeDocumentosDiversos(TCTe &cte)
{
    // The invoice, the other document and the billing are added over the complete road reference,
    // so everything else in the document stays as that reference made it.
    PrepararCTeRodoviario400(cte);
    TInfNFCollectionItem *nf = cte.infCTeNorm.infDoc.infNF.New();
    // The model, series and number are searched for as written text by
    // DocumentSchemasRejectPlantedFaults: `<mod>01</mod><serie>1</serie><nDoc>123</nDoc>`.
    // Changing one of them here means changing that row too, or its search for the text fails.
    nf->mod = TfiscteModeloNF::mnfModelo01;
    nf->serie = QStringLiteral("1");
    nf->nDoc = QStringLiteral("123");
    // A date with a null QTime makes Qt take midnight, so the value is a valid QDateTime and not a
    // null one.
    nf->dEmi = QDateTime(QDate(2024, 12, 9), QTime());
    nf->vProd = Currency(800);
    nf->vNF = Currency(800);
    nf->nCFOP = 5102;
    nf->nPeso = Currency(125.5);
    // The row that plants another document before the invoice searches for `<infDoc><infNF>`, so
    // it counts on the paper invoice being written first inside infDoc, ahead of this entry.
    TInfOutrosCollectionItem *o = cte.infCTeNorm.infDoc.infOutros.New();
    o->tpDoc = TtpDocOutros::doDeclaracao;
    o->nDoc = QStringLiteral("D-1");
    o->vDocFisc = Currency(100);
    // The amounts agree with each other and with the service value of 1500.00 in the reference:
    // original 1500, net 1500 with no discount set, and a single installment of 1500 that covers
    // the whole invoice.
    TCobr &cobr = cte.infCTeNorm.cobr;
    cobr.fat.nFat = QStringLiteral("F-1001");
    cobr.fat.vOrig = Currency(1500);
    cobr.fat.vLiq = Currency(1500);
    TDupCollectionItem *dup = cobr.dup.New();
    dup->nDup = QStringLiteral("001");
    dup->dVenc = QDateTime(QDate(2025, 1, 10), QTime());
    dup->vDup = Currency(1500);
}

// Wraps the reference and the variant in a named function so that the fault table can hold it as a
// pointer. AplicarVarianteCTe does nothing for an unknown name, so a misspelt one would leave the
// plain road document, and a row would then stop at its check that the text to replace is present.
void CTeIBSCBSCompleto(TCTe &cte)
{
    PrepararCTeRodoviario400(cte);
    AplicarVarianteCTe(cte, "IBSCBSCompleto");
}

// Same pattern as CTeIBSCBSCompleto, for the rows that search for the linked payment's
// `CNPJBasePSP` and `pgto` text.
void CTePagamentoVinculado(TCTe &cte)
{
    PrepararCTeRodoviario400(cte);
    AplicarVarianteCTe(cte, "PagamentoVinculado");
}

} // namespace

TEST(CTeSchemas, EverySchemaFileCompilesOffline)
{
    // The list is read from the folder at run time, so a new .xsd joins the loop without a change
    // here. Subfolders are not searched.
    const QStringList arquivos =
        QDir(PastaSchemasCTeTeste()).entryList({QStringLiteral("*.xsd")}, QDir::Files);
    // Stops the test when the folder is empty or wrongly located; without this floor the loop
    // would run zero times and the test would pass.
    ASSERT_GE(arquivos.size(), 10);
    // The folder is registered before the first direct call to ValidarXmlSchema. The two
    // planted-fault tests keep the same order.
    RegistrarPastaSchemas(PastaSchemasCTeTeste());
    for (const QString &a : arquivos) {
        SCOPED_TRACE(a.toStdString());
        // An empty element of no schema's root: the schema compiles, the document is refused.
        EXPECT_FALSE(
            ValidarXmlSchema(QStringLiteral("<nada xmlns=\"http://www.portalfiscal.inf.br/cte\"/>"),
                             Schema(a))
                .isEmpty());
    }
}

TEST(CTeSchemas, ModalPartOfEveryReferenceAndVariantValidates)
{
    // Counts the modal parts handed to the validator, so that the test can tell a real run from
    // one in which the documents were skipped.
    int validados = 0;
    auto conferir = [&](const char *nome, TCTe &cte) {
        SCOPED_TRACE(nome);
        const TParteModal m = Modal(cte);
        // A document without a modal child is neither a failure nor counted. A reference that lost
        // its modal part would pass through here unnoticed, and the floor at the end of the test
        // limits how many can do so.
        if (m.parte.isEmpty())
            return;
        QString erro;
        // The schema name comes from the document's own modal part, so one lambda serves every
        // mode of transport. On failure both the validator's text and the XML are printed.
        EXPECT_TRUE(Valida(m.parte, Schema(m.schema), erro)) << erro.toStdString() << "\n"
                                                             << m.parte.toStdString();
        // EXPECT_TRUE does not leave the lambda, so a part that failed validation is counted as
        // well. The number means parts checked, not parts accepted.
        ++validados;
    };
    for (const TReferenciaCTe &r : kReferenciasCTe) {
        // Wrapping the name in QByteArray compares the characters; `==` between two `const char *`
        // would compare addresses. The match is on the exact name in kReferenciasCTe, so renaming
        // that entry ends the skip.
        if (QByteArray(r.nome) == "CTe200")
            continue; // layout 2.00 has no schema of ours
        // A new model for each entry keeps groups filled by one reference out of the next.
        TCTe cte;
        r.preparar(cte);
        conferir(r.nome, cte);
    }
    // The header declares kVariantesCTe without a size, so a range-for cannot walk it and the
    // separate count sets the bound.
    for (int i = 0; i < kQuantidadeVariantesCTe; ++i) {
        const TVarianteCTe &v = kVariantesCTe[i];
        // Variants meant for any model (0) are passed over here too.
        // SignedDocumentOfEveryKindAndVariantValidates runs those inside whole documents.
        if (v.modelo != 57)
            continue;
        // The 3.00 layout has a schema of ours for the road modal only (the reference above).
        TCTe cte;
        // The road reference is only the base. The variant is applied after it, and the part
        // checked is the one that infModal holds once both have run.
        PrepararCTeRodoviario400(cte);
        v.aplicar(cte);
        conferir(v.nome, cte);
    }
    // The references give at most five parts, six entries less CTe200, so reaching ten needs at
    // least five variants with a modal part.
    EXPECT_GE(validados, 10);
}

TEST(CTeSchemas, ModalSchemasRejectPlantedFaults)
{
    // One planted fault: a small modal fragment, the schema that must refuse it and the element
    // the first error must name.
    struct Caso
    {
        const char *nome;
        const char *xml;
        const char *schema;
        // For a bad value this is the element holding it. For a missing or misplaced element it is
        // the one found where another was due: without RNTRC the first row names `occ`, and with
        // the dates swapped the row names `dFim`.
        const char *elemento;
    };
    const Caso casos[] = {
        {"missing RNTRC", "<rodo><occ><nOcc>1</nOcc></occ></rodo>", "cteModalRodoviario_v4.00.xsd",
         "occ"},
        {"3.00: RNTRC of seven digits", "<rodo><RNTRC>1234567</RNTRC></rodo>",
         "cteModalRodoviario_v3.00.xsd", "RNTRC"},
        {"swapped dIni/dFim order", "<duto><dFim>2024-12-31</dFim><dIni>2024-12-01</dIni></duto>",
         "cteModalDutoviario_v4.00.xsd", "dFim"},
        {"over-long fluxo", "<ferrov><tpTraf>0</tpTraf><fluxo>12345678901</fluxo></ferrov>",
         "cteModalFerroviario_v4.00.xsd", "fluxo"},
        {"bad direction code",
         "<aquav><vPrest>1.00</vPrest><vAFRMM>1.00</vAFRMM><xNavio>N</xNavio><direc>X</direc>"
         "<irin>1</irin></aquav>",
         "cteModalAquaviario_v4.00.xsd", "direc"},
        {"43-digit key",
         "<ferrov><tpTraf>2</tpTraf><trafMut><respFat>1</respFat><ferrEmi>1</ferrEmi>"
         "<chCTeFerroOrigem>3524121122233300018157001000000001100000001</chCTeFerroOrigem>"
         "</trafMut><fluxo>F</fluxo></ferrov>",
         "cteModalFerroviario_v4.00.xsd", "chCTeFerroOrigem"},
        {"bad negotiable code",
         "<multimodal><COTM>C</COTM><indNegociavel>2</indNegociavel></multimodal>",
         "cteMultiModal_v4.00.xsd", "indNegociavel"},
        {"bad tariff value", "<aereo><tarifa><CL>G</CL><vTar>900</vTar></tarifa></aereo>",
         "cteModalAereo_v4.00.xsd", "vTar"},
        {"charter without TAF or registration",
         "<rodoOS><veic><placa>ABC1D23</placa></veic></rodoOS>", "cteModalRodoviarioOS_v4.00.xsd",
         "veic"},
    };
    RegistrarPastaSchemas(PastaSchemasCTeTeste());
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        QString xml = QString::fromLatin1(c.xml);
        // The first `>` closes the root's opening tag, so `<rodo><RNTRC>` becomes `<rodo
        // xmlns="..."><RNTRC>` and the children inherit the default namespace. Without it the
        // validator would refuse the root itself and the planted fault would not be reached.
        xml.insert(xml.indexOf(QLatin1Char('>')),
                   QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/cte\""));
        const QList<TErroSchemaXml> erros =
            ValidarXmlSchema(xml, Schema(QString::fromLatin1(c.schema)));
        // ASSERT and not EXPECT, because the next lines call `first()`, which must not be called
        // on an empty list.
        ASSERT_FALSE(erros.isEmpty());
        EXPECT_EQ(erros.first().Linha, 1);
        EXPECT_EQ(erros.first().Elemento, QString::fromLatin1(c.elemento))
            << erros.first().Mensagem.toStdString();
        QString erro;
        // The same fragment goes through TDFeSSL as well, which must return false and leave a text
        // in `erro`. Line and element can be compared only on the direct route above.
        EXPECT_FALSE(Valida(xml, Schema(QString::fromLatin1(c.schema)), erro));
        EXPECT_FALSE(erro.isEmpty());
    }
}

// Every kind signed with the test PKI against its document schema: the road CT-e 4.00 bare and
// with every tax and modal variant, the 3.00 batch road CT-e, the GTV-e, and the simplified CT-e
// taxed and with every tax variant (bare it has no tax situation, and the writer then leaves ICMS
// empty, which no schema accepts).
TEST(CTeSchemas, SignedDocumentOfEveryKindAndVariantValidates)
{
    int validados = 0;
    // `aplicar` may be null for a document that needs no variant. The schema is named by the
    // caller here, since the whole document is validated and not its modal part.
    auto conferir = [&](const char *nome, void (*preparar)(TCTe &), void (*aplicar)(TCTe &),
                        const char *schema) {
        // The schema is part of the trace because one variant name can run against three document
        // schemas, and the name alone would not tell which run failed.
        SCOPED_TRACE(std::string(nome) + " / " + schema);
        TCTe cte;
        preparar(cte);
        if (aplicar)
            aplicar(cte);
        // Signing comes after the variant has been applied, so the signature is made over the
        // final content.
        const QString xml = Assinado(cte);
        // Inside the lambda a failed ASSERT returns from this call alone: the document is left
        // uncounted and the remaining calls still run. The lambda has to return void for this to
        // compile.
        ASSERT_TRUE(xml.contains(QStringLiteral("<Signature")));
        QString erro;
        EXPECT_TRUE(Valida(xml, Schema(QString::fromLatin1(schema)), erro))
            << erro.toStdString() << "\n"
            << xml.toStdString();
        ++validados;
    };
    conferir("CTeRodoviario400", PrepararCTeRodoviario400, nullptr, "CTe_v4.00.xsd");
    conferir("CTe300", PrepararCTe300, nullptr, "CTe_v3.00.xsd");
    conferir("DocumentosDiversos", PrepararCTeDocumentosDiversos, nullptr, "CTe_v4.00.xsd");
    conferir("GTVe", PrepararGTVe, nullptr, "GTVe_v4.00.xsd");
    conferir("CTeSimp", Tributado<PrepararCTeSimp>, nullptr, "CTeSimp_v4.00.xsd");
    // The CT-e OS reference is given ICMS20 through Tributado, as the simplified one is.
    // PrepararCTeOSGrupos and PrepararCTeSimpSubstituto already carry their tax and are passed as
    // they are.
    conferir("CTeOS", Tributado<PrepararCTeOS>, nullptr, "CTeOS_v4.00.xsd");
    conferir("GruposNormais", PrepararCTeGruposNormais, nullptr, "CTe_v4.00.xsd");
    conferir("CTe300Substituto", PrepararCTe300Substituto, nullptr, "CTe_v3.00.xsd");
    conferir("CTeOSGrupos", PrepararCTeOSGrupos, nullptr, "CTeOS_v4.00.xsd");
    conferir("CTeSimpSubstituto", PrepararCTeSimpSubstituto, nullptr, "CTeSimp_v4.00.xsd");
    for (int i = 0; i < kQuantidadeVariantesCTe; ++i) {
        const TVarianteCTe &v = kVariantesCTe[i];
        // Variants for any model and for model 57 both fit the road CT-e. A variant with another
        // model number is not run in this loop.
        if (v.modelo == 0 || v.modelo == 57)
            conferir(v.nome, PrepararCTeRodoviario400, v.aplicar, "CTe_v4.00.xsd");
        // A variant for any model runs twice more, over the simplified CT-e and the CT-e OS. Both
        // start from ICMS20, so a variant that fills some other group still finds a tax situation
        // in the document.
        if (v.modelo == 0) {
            conferir(v.nome, Tributado<PrepararCTeSimp>, v.aplicar, "CTeSimp_v4.00.xsd");
            conferir(v.nome, Tributado<PrepararCTeOS>, v.aplicar, "CTeOS_v4.00.xsd");
        }
    }
    // Ten calls are fixed, so at least twenty must come from the variants: a variant for any model
    // adds three and one for model 57 adds one. Five of each, for example, give 15 + 5 = 20.
    EXPECT_GE(validados, 30);
}

// Each document schema refuses a planted fault in its own signed document, reported with the
// line and the element at fault.
TEST(CTeSchemas, DocumentSchemasRejectPlantedFaults)
{
    // One fault planted by text replacement: which document to build, which schema to use, what
    // text to change and where the first error must fall.
    struct Caso
    {
        const char *nome;
        void (*preparar)(TCTe &);
        const char *schema;
        // Must match the written XML character for character, and every occurrence is replaced.
        // Some rows therefore carry a neighbouring tag to pin the place, such as
        // `<idDocAntEle><chCTe>` or `<infCteSub><chCte>`, where the key alone could match
        // elsewhere.
        const char *de;
        // An empty string removes the text, which is how the rows for missing elements work.
        const char *para;
        // A removed element is reported at the next one found (without `natOp` the error names
        // `mod`) or, when nothing follows inside the parent, at the parent: without `vDif` it
        // names `gDif`, and without `detGTV` it names `infCte`. A bad attribute also falls on the
        // element that carries it.
        const char *elemento;
    };
    // Size faults are built by counting characters: three times `PRODUTOS ALIMENTICIOS` is 3 x 21
    // + 2 spaces = 65, the street has 62, the destination 61, and the chassis is cut from 17 to
    // 16. In the swapped rows the element that now comes too early is the one named, as `serie`
    // before `mod`.
    const Caso casos[] = {
        {"CT-e: missing natOp", PrepararCTeRodoviario400, "CTe_v4.00.xsd",
         "<natOp>PRESTACAO DE SERVICO DE TRANSPORTE</natOp>", "", "mod"},
        {"CT-e: swapped mod and serie", PrepararCTeRodoviario400, "CTe_v4.00.xsd",
         "<mod>57</mod><serie>1</serie>", "<serie>1</serie><mod>57</mod>", "serie"},
        {"CT-e: over-long proPred", PrepararCTeRodoviario400, "CTe_v4.00.xsd",
         "<proPred>PRODUTOS ALIMENTICIOS</proPred>",
         "<proPred>PRODUTOS ALIMENTICIOS PRODUTOS ALIMENTICIOS PRODUTOS ALIMENTICIOS</proPred>",
         "proPred"},
        {"CT-e: bad modal code", PrepararCTeRodoviario400, "CTe_v4.00.xsd", "<modal>01</modal>",
         "<modal>07</modal>", "modal"},
        {"CT-e: 43-digit key", PrepararCTeRodoviario400, "CTe_v4.00.xsd",
         "<chave>35241211222333000181550010000012341000012345</chave>",
         "<chave>3524121122233300018155001000001234100001234</chave>", "chave"},
        {"CT-e: bad paper invoice model", PrepararCTeDocumentosDiversos, "CTe_v4.00.xsd",
         "<mod>01</mod><serie>1</serie><nDoc>123</nDoc>",
         "<mod>02</mod><serie>1</serie><nDoc>123</nDoc>", "mod"},
        {"CT-e: other document before the invoice", PrepararCTeDocumentosDiversos, "CTe_v4.00.xsd",
         "<infDoc><infNF>", "<infDoc><infOutros><tpDoc>00</tpDoc></infOutros><infNF>", "infNF"},
        {"CT-e: installment before the invoice", PrepararCTeDocumentosDiversos, "CTe_v4.00.xsd",
         "<cobr><fat>", "<cobr><dup><nDup>000</nDup></dup><fat>", "fat"},
        {"CT-e 3.00: version 4.00", PrepararCTe300, "CTe_v3.00.xsd", "versao=\"3.00\"",
         "versao=\"4.00\"", "infCte"},
        {"CT-e OS: missing vPrest", Tributado<PrepararCTeOS>, "CTeOS_v4.00.xsd",
         "<vPrest><vTPrest>1500.00</vTPrest>", "<vPrest>", "vRec"},
        {"CT-e OS: bad service code", Tributado<PrepararCTeOS>, "CTeOS_v4.00.xsd",
         "<tpServ>6</tpServ>", "<tpServ>0</tpServ>", "tpServ"},
        {"GTV-e: swapped departure and arrival", PrepararGTVe, "GTVe_v4.00.xsd",
         "<dhSaidaOrig>2024-12-10T11:00:00-03:00</dhSaidaOrig>"
         "<dhChegadaDest>2024-12-10T15:30:00-03:00</dhChegadaDest>",
         "<dhChegadaDest>2024-12-10T15:30:00-03:00</dhChegadaDest>"
         "<dhSaidaOrig>2024-12-10T11:00:00-03:00</dhSaidaOrig>",
         "dhChegadaDest"},
        {"GTV-e: quantity without places", PrepararGTVe, "GTVe_v4.00.xsd",
         "<qCarga>0.0000</qCarga>", "<qCarga>0</qCarga>", "qCarga"},
        {"simplified CT-e: 43-digit NF-e key", Tributado<PrepararCTeSimp>, "CTeSimp_v4.00.xsd",
         "<chNFe>35241211222333000181550010000012341000012345</chNFe>",
         "<chNFe>3524121122233300018155001000001234100001234</chNFe>", "chNFe"},
        {"simplified CT-e: missing total value", Tributado<PrepararCTeSimp>, "CTeSimp_v4.00.xsd",
         "<total><vTPrest>300.00</vTPrest>", "<total>", "vTRec"},
        // The groups checked element by element beyond the main ones.
        {"IBS/CBS: deferral without its value", CTeIBSCBSCompleto, "CTe_v4.00.xsd",
         "<vDif>0.15</vDif>", "", "gDif"},
        {"IBS/CBS: short class of the regular taxation", CTeIBSCBSCompleto, "CTe_v4.00.xsd",
         "<cClassTribReg>200001</cClassTribReg>", "<cClassTribReg>20001</cClassTribReg>",
         "cClassTribReg"},
        {"IBS/CBS: government purchase value before its rate", CTeIBSCBSCompleto, "CTe_v4.00.xsd",
         "<pAliqIBSUF>0.1000</pAliqIBSUF><vTribIBSUF>1.50</vTribIBSUF>",
         "<vTribIBSUF>1.50</vTribIBSUF><pAliqIBSUF>0.1000</pAliqIBSUF>", "vTribIBSUF"},
        {"IBS/CBS: reversal over its size", CTeIBSCBSCompleto, "CTe_v4.00.xsd",
         "<vIBSEstCred>12.50</vIBSEstCred>", "<vIBSEstCred>123456.50</vIBSEstCred>", "vIBSEstCred"},
        {"IBS/CBS: bad zero-rate kind", CTeIBSCBSCompleto, "CTe_v4.00.xsd",
         "<tpALCZFMCBS>1</tpALCZFMCBS>", "<tpALCZFMCBS>3</tpALCZFMCBS>", "tpALCZFMCBS"},
        {"cargo units: bad transport unit kind", PrepararCTeGruposNormais, "CTe_v4.00.xsd",
         "<tpUnidTransp>1</tpUnidTransp>", "<tpUnidTransp>8</tpUnidTransp>", "tpUnidTransp"},
        {"cargo units: share of four places", PrepararCTeGruposNormais, "CTe_v4.00.xsd",
         "<qtdRat>1.500</qtdRat>", "<qtdRat>1.5000</qtdRat>", "qtdRat"},
        {"earlier documents: a third group of one issuer", PrepararCTeGruposNormais,
         "CTe_v4.00.xsd", "</idDocAnt></emiDocAnt>",
         "</idDocAnt><idDocAnt><idDocAntEle><chCTe>35241211222333000181550010000012341000012345</"
         "chCTe></idDocAntEle></idDocAnt>"
         "</emiDocAnt>",
         "idDocAnt"},
        {"earlier documents: 43-digit key", PrepararCTeGruposNormais, "CTe_v4.00.xsd",
         "<idDocAntEle><chCTe>35241211222333000181550010000012341000012345</chCTe>",
         "<idDocAntEle><chCTe>3524121122233300018155001000001234100001234</chCTe>", "chCTe"},
        {"earlier documents: issuer without UF", PrepararCTeGruposNormais, "CTe_v4.00.xsd",
         "<UF>SP</UF><xNome>TRANSPORTADORA", "<xNome>TRANSPORTADORA", "xNome"},
        {"new vehicle: short chassis", PrepararCTeGruposNormais, "CTe_v4.00.xsd",
         "<chassi>9BWZZZ377VT004251</chassi>", "<chassi>9BWZZZ377VT00425</chassi>", "chassi"},
        {"substitution 4.00: the taker's document of 3.00", PrepararCTeGruposNormais,
         "CTe_v4.00.xsd", "<indAlteraToma>1</indAlteraToma></infCteSub>",
         "<tomaICMS><refNFe>35241211222333000181550010000012341000012345</refNFe></"
         "tomaICMS><indAlteraToma>1</indAlteraToma></infCteSub>",
         "tomaICMS"},
        {"global CT-e: short remark", PrepararCTeGruposNormais, "CTe_v4.00.xsd",
         "<xObs>CT-E GLOBALIZADO DO DIA</xObs>", "<xObs>GLOBAL</xObs>", "xObs"},
        {"linked service: 43-digit key", PrepararCTeGruposNormais, "CTe_v4.00.xsd",
         "<chCTeMultimodal>35241211222333000181550010000012341000012345</chCTeMultimodal>",
         "<chCTeMultimodal>3524121122233300018155001000001234100001234</chCTeMultimodal>",
         "chCTeMultimodal"},
        {"linked payment: short PSP root", CTePagamentoVinculado, "CTe_v4.00.xsd",
         "<CNPJBasePSP>98765432</CNPJBasePSP>", "<CNPJBasePSP>9876543</CNPJBasePSP>",
         "CNPJBasePSP"},
        {"linked payment: no transaction id", CTePagamentoVinculado, "CTe_v4.00.xsd",
         "<pgto nPag=\"1\" idTransacao=\"TX-0001\">", "<pgto nPag=\"1\">", "pgto"},
        {"CT-e 3.00 substitution: paper invoice without number", PrepararCTe300Substituto,
         "CTe_v3.00.xsd", "<nro>123456</nro>", "", "valor"},
        {"CT-e 3.00: share over five digits", PrepararCTe300Substituto, "CTe_v3.00.xsd",
         "<qtdRat>1.50</qtdRat>", "<qtdRat>123.500</qtdRat>", "qtdRat"},
        {"CT-e OS: BP-e key with a number", PrepararCTeOSGrupos, "CTeOS_v4.00.xsd",
         "<chBPe>35241211222333000181550010000012341000012345</chBPe>",
         "<chBPe>35241211222333000181550010000012341000012345</chBPe><nDoc>1</nDoc>", "nDoc"},
        {"CT-e OS: referenced document without date", PrepararCTeOSGrupos, "CTeOS_v4.00.xsd",
         "<dEmi>2024-12-01</dEmi><vDoc>200.00</vDoc>", "<vDoc>200.00</vDoc>", "vDoc"},
        {"CT-e OS: bad insurance party", PrepararCTeOSGrupos, "CTeOS_v4.00.xsd",
         "<respSeg>5</respSeg>", "<respSeg>6</respSeg>", "respSeg"},
        {"CT-e OS: bad GTV-e component kind", PrepararCTeOSGrupos, "CTeOS_v4.00.xsd",
         "<tpComp>6</tpComp>", "<tpComp>7</tpComp>", "tpComp"},
        {"CT-e OS: substitution with a 43-digit key", PrepararCTeOSGrupos, "CTeOS_v4.00.xsd",
         "<infCteSub><chCte>35241211222333000181550010000012341000012345</chCte>",
         "<infCteSub><chCte>3524121122233300018155001000001234100001234</chCte>", "chCte"},
        {"GTV-e: missing detGTV", PrepararGTVe, "GTVe_v4.00.xsd",
         "<detGTV><qCarga>0.0000</qCarga></detGTV>", "", "infCte"},
        {"GTV-e: over-long street", PrepararGTVe, "GTVe_v4.00.xsd", "<xLgr>RUA DA ORIGEM</xLgr>",
         "<xLgr>RUA DA ORIGEM RUA DA ORIGEM RUA DA ORIGEM RUA DA ORIGEM RUA DA</xLgr>", "xLgr"},
        {"GTV-e: bad document type", PrepararGTVe, "GTVe_v4.00.xsd", "<tpCTe>4</tpCTe>",
         "<tpCTe>6</tpCTe>", "tpCTe"},
        {"GTV-e: 43-digit key in the Id", PrepararGTVe, "GTVe_v4.00.xsd",
         "Id=\"CTe35241212345678000195640010000010011123456789\"",
         "Id=\"CTe3524121234567800019564001000001001112345678\"", "infCte"},
        {"simplified CT-e: item's value after the amount received", Tributado<PrepararCTeSimp>,
         "CTeSimp_v4.00.xsd", "<vPrest>300.00</vPrest><vRec>300.00</vRec>",
         "<vRec>300.00</vRec><vPrest>300.00</vPrest>", "vRec"},
        {"simplified CT-e: over-long destination", Tributado<PrepararCTeSimp>, "CTeSimp_v4.00.xsd",
         "<xMunFim>CAMPINAS</xMunFim>",
         "<xMunFim>CAMPINAS CAMPINAS CAMPINAS CAMPINAS CAMPINAS CAMPINAS CAMPINA</xMunFim>",
         "xMunFim"},
        {"simplified CT-e: normal document type", Tributado<PrepararCTeSimp>, "CTeSimp_v4.00.xsd",
         "<tpCTe>5</tpCTe>", "<tpCTe>0</tpCTe>", "tpCTe"},
        {"CT-e OS: over-long service description", Tributado<PrepararCTeOS>, "CTeOS_v4.00.xsd",
         "<xDescServ>FRETAMENTO EVENTUAL</xDescServ>",
         "<xDescServ>FRETAMENTO EVENTUAL INTERESTADUAL</xDescServ>", "xDescServ"},
        {"CT-e 3.00: missing main product", PrepararCTe300, "CTe_v3.00.xsd",
         "<proPred>PRODUTOS ALIMENTICIOS</proPred>", "", "infQ"},
        {"CT-e 3.00: bad print type", PrepararCTe300, "CTe_v3.00.xsd", "<tpImp>1</tpImp>",
         "<tpImp>3</tpImp>", "tpImp"},
        {"CT-e 3.00: 43-digit NF-e key", PrepararCTe300, "CTe_v3.00.xsd",
         "<chave>35241211222333000181550010000012341000012345</chave>",
         "<chave>3524121122233300018155001000001234100001234</chave>", "chave"},
        {"simplified CT-e: bad taker-change flag", PrepararCTeSimpSubstituto, "CTeSimp_v4.00.xsd",
         "<indAlteraToma>1</indAlteraToma>", "<indAlteraToma>0</indAlteraToma>", "indAlteraToma"},
    };
    RegistrarPastaSchemas(PastaSchemasCTeTeste());
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TCTe cte;
        c.preparar(cte);
        // Both texts come from this single signing, so the good and the faulty document differ in
        // nothing but the planted change.
        const QString assinado = Assinado(cte);
        QString xml = assinado;
        // Without this check, a change in the writer or the reference would make the replacement
        // do nothing, and the row would fail later with a less direct message. A failure here ends
        // the whole test, so the rows after it do not run.
        ASSERT_TRUE(assinado.contains(QString::fromUtf8(c.de)));
        // The change is made after signing, so the digest no longer matches the content. That does
        // not disturb the result, since an XML schema judges structure and value formats, not
        // whether a signature verifies.
        xml.replace(QString::fromUtf8(c.de), QString::fromUtf8(c.para));
        QString erro;
        // The untouched document must pass first; otherwise an error found afterwards could not be
        // put down to the planted text.
        ASSERT_TRUE(Valida(assinado, Schema(QString::fromLatin1(c.schema)), erro))
            << erro.toStdString();
        const QList<TErroSchemaXml> erros =
            ValidarXmlSchema(xml, Schema(QString::fromLatin1(c.schema)));
        ASSERT_FALSE(erros.isEmpty());
        // Holds because the document is written on one line. A writer that began to break or
        // indent lines would fail here, and would also break the `de` texts that span several
        // tags.
        EXPECT_EQ(erros.first().Linha, 1);
        // Only the first error is compared, since one fault can lead to further errors later in
        // the document.
        EXPECT_EQ(erros.first().Elemento, QString::fromLatin1(c.elemento))
            << erros.first().Mensagem.toStdString();
        // Confirms that the TDFeSSL route refuses the same text. `erro` is reused from the passing
        // validation and its content is not compared here.
        EXPECT_FALSE(Valida(xml, Schema(QString::fromLatin1(c.schema)), erro));
    }
}

} // namespace fiscte
