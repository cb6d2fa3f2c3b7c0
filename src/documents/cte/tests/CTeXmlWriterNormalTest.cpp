// TCTeXmlWriter: infCTeNorm and the complement and voiding groups.

#include "documents/cte/tests/CTeReferencia.h"
#include "documents/nfe/tests/NotasReferencia.h"

#include <gtest/gtest.h>

namespace fiscte {

namespace {

// Two 44-digit keys, the first for an NF-e and the second for a CT-e. The tests make a wrong key
// by keeping the first 43 digits and changing the last: 5 becomes 0 in kChave, and 0 becomes 1 in
// kChaveCTe. If either constant changes, check that the replacement digit still differs from the
// real one.
const QString kChave = QStringLiteral("35241211222333000181550010000012341000012345");
const QString kChaveCTe = QStringLiteral("35241212345678000195570010000010001123456780");

// Builds a path at or below infCTeNorm; an empty string gives the group itself, which the tests
// use to count it. The argument must not be null, because its first character is read.
QString Norm(const char *caminho)
{
    return QStringLiteral("infCte/infCTeNorm") +
           (*caminho ? QStringLiteral("/") + QString::fromLatin1(caminho) : QString());
}

// Builds an expected alert from plain literals. The description and the message are read as UTF-8
// because they contain accented letters, while the id and the tag are ASCII.
QString AlertaN(const char *id, const char *tag, const char *descricao, const char *mensagem)
{
    return Alerta(QString::fromLatin1(id), QString::fromLatin1(tag), QString::fromUtf8(descricao),
                  QString::fromUtf8(mensagem));
}

} // namespace

// The type of CT-e decides whether infCTeNorm exists at all, and the kind of service decides
// whether it has infDoc. Complement and voiding drop the group; the intermediate and multimodal
// services keep it but lose infDoc.
TEST(CTeXmlWriterNormal, WrittenByTypeAndService)
{
    struct Caso
    {
        TtpCTe tpCTe;
        TtpServ tpServ;
        QStringList filhos; // of infCTeNorm; empty: no infCTeNorm
    };
    const Caso casos[] = {
        {TtpCTe::ctNormal, TtpServ::svNormal, {"infCarga", "infDoc", "infModal"}},
        {TtpCTe::ctComplemento, TtpServ::svNormal, {}},
        {TtpCTe::ctAnulacao, TtpServ::svNormal, {}},
        {TtpCTe::ctSubstituto, TtpServ::svNormal, {"infCarga", "infDoc", "infModal", "infCteSub"}},
        {TtpCTe::ctNormal, TtpServ::svRedespIntermediario, {"infCarga", "infModal"}},
        {TtpCTe::ctNormal, TtpServ::svVincMultimodal, {"infCarga", "infModal"}},
    };
    for (const Caso &c : casos) {
        // Packs both enums into one label, with the type in the tens and the service in the units.
        SCOPED_TRACE(int(c.tpCTe) * 10 + int(c.tpServ));
        TCTe cte;
        PrepararCTeRodoviario400(cte);
        cte.ide.tpCTe = c.tpCTe;
        cte.ide.tpServ = c.tpServ;
        // Filled in for every row, so infCteSub showing up just for ctSubstituto proves that the
        // type decides, not the data.
        cte.infCTeNorm.infCteSub.chCte = kChaveCTe;
        const QString xml = EscreverCTe(cte).xml;
        // An empty child list alone could not tell an absent infCTeNorm from an empty one, so the
        // element is counted as well.
        EXPECT_EQ(ContarElementos(xml, Norm("")), c.filhos.isEmpty() ? 0 : 1);
        EXPECT_EQ(FilhosDe(xml, Norm("")), c.filhos);
    }
}

// Walks one document through three states: no carried document, one DC-e, then an NF-e with a
// wrong key. Each step clears the list of the step before, so just one kind of document is present
// at a time.
TEST(CTeXmlWriterNormal, DocumentsCarried)
{
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    TInfDoc &d = cte.infCTeNorm.infDoc;
    d.infNFe.Clear();
    // With the fixture's NF-e removed, infDoc must go altogether instead of staying behind as an
    // empty element.
    EXPECT_EQ(ContarElementos(EscreverCTe(cte).xml, Norm("infDoc")), 0);
    // The prefix in front of the key is removed on writing: the expected chave holds the 44 digits
    // alone.
    d.infDCe.New()->chave = QStringLiteral("CTe") + kChave;
    TEscritaCTe e = EscreverCTe(cte);
    EXPECT_EQ(SubarvoreDe(e.xml, Norm("infDoc")), QStringLiteral("<infDoc><infDCe><chave>") +
                                                      kChave +
                                                      QStringLiteral("</chave></infDCe></infDoc>"));
    EXPECT_TRUE(AlertasIguais(e.alertas, {}));

    // A wrong key is written and alerted; qtdRat by version, 0 omitted.
    d.infDCe.Clear();
    TInfNFeCollectionItem *nfe = d.infNFe.New();
    nfe->chave = kChave.left(43) + u'0';
    TinfUnidCargaCollectionItem *u = nfe->infUnidCarga.New();
    u->tpUnidCarga = TUnidCarga::tpUnidCarga1;
    u->idUnidCarga = QStringLiteral("CONT1");
    u->qtdRat = 1.5;
    // A second unit without qtdRat. The count of 1 below runs over both units, so a zero written
    // for this one would make it 2.
    TinfUnidCargaCollectionItem *semRateio = nfe->infUnidCarga.New();
    semRateio->idUnidCarga = QStringLiteral("CONT2");
    // The same 1.5 is written as 1.500 at 4.00 and as 1.50 at 3.00, while the alert for the wrong
    // key is the same in both versions.
    for (double versao : {4.00, 3.00}) {
        SCOPED_TRACE(versao);
        cte.infCte.versao = versao;
        e = EscreverCTe(cte);
        EXPECT_EQ(TextoDe(e.xml, Norm("infDoc/infNFe/infUnidCarga/qtdRat")),
                  versao == 4.00 ? QStringLiteral("1.500") : QStringLiteral("1.50"));
        EXPECT_EQ(ContarElementos(e.xml, Norm("infDoc/infNFe/infUnidCarga/qtdRat")), 1);
        EXPECT_TRUE(AlertasIguais(
            e.alertas, {AlertaN("#298", "chave", "Chave de acesso das NF-e referenciadas",
                                "Conteúdo inválido")}));
    }
}

// Three idDocAnt go in against a limit of two. All three are written, and the excess yields a
// single alert instead of one for each item.
TEST(CTeXmlWriterNormal, EarlierDocuments)
{
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    TEmiDocAntCollectionItem *emi = cte.infCTeNorm.docAnt.emiDocAnt.New();
    emi->CNPJCPF = QStringLiteral("11222333000181");
    emi->IE = QStringLiteral("ISENTO");
    emi->UF = QStringLiteral("SP");
    emi->xNome = QStringLiteral("TRANSPORTADORA ANTERIOR");
    for (int i = 0; i < 3; ++i) {
        TIdDocAntCollectionItem *id = emi->idDocAnt.New();
        TIdDocAntEleCollectionItem *ele = id->idDocAntEle.New();
        // Each document carries both keys, and the version picks one: 4.00 writes chCTe without
        // its "CTe" prefix, while 2.00 writes chave. Using two different keys makes a mix-up
        // visible.
        ele->chCTe = QStringLiteral("CTe") + kChaveCTe;
        ele->chave = kChave;
    }
    TEscritaCTe e = EscreverCTe(cte);
    EXPECT_EQ(FilhosDe(e.xml, Norm("")), (QStringList{"infCarga", "infDoc", "docAnt", "infModal"}));
    EXPECT_EQ(FilhosDe(e.xml, Norm("docAnt/emiDocAnt")),
              (QStringList{"CNPJ", "IE", "UF", "xNome", "idDocAnt", "idDocAnt", "idDocAnt"}));
    EXPECT_EQ(TextoDe(e.xml, Norm("docAnt/emiDocAnt/idDocAnt/idDocAntEle/chCTe")), kChaveCTe);
    EXPECT_TRUE(AlertasIguais(
        e.alertas, {AlertaN("#351", "idDocAnt", "Documentos de transporte anterior",
                            "Número de ocorrências maior que o máximo permitido - Máximo 02")}));
    cte.infCte.versao = 2.00;
    EXPECT_EQ(TextoDe(EscreverCTe(cte).xml, Norm("docAnt/emiDocAnt/idDocAnt/idDocAntEle/chave")),
              kChave);
}

// Fills insurance, dangerous goods and new vehicles once and then changes the version alone. seg
// and peri appear just at 2.00, on either side of infModal, while veicNovos closes the group in
// both versions.
TEST(CTeXmlWriterNormal, InsuranceAndDangerousGoodsOf200)
{
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    TSegCollectionItem *seg = cte.infCTeNorm.seg.New();
    seg->respSeg = TrespSeg::rsRemetente;
    seg->xSeg = QStringLiteral("SEGURADORA");
    seg->nAver = QStringLiteral("123");
    seg->vCarga = Currency(100);
    TPeriCollectionItem *peri = cte.infCTeNorm.peri.New();
    peri->nONU = QStringLiteral("1203");
    peri->xNomeAE = QStringLiteral("GASOLINA");
    peri->xClaRisco = QStringLiteral("3");
    peri->qTotProd = QStringLiteral("100 L");
    TVeicNovosCollectionItem *v = cte.infCTeNorm.veicNovos.New();
    v->chassi = QStringLiteral("9BWZZZ377VT004251");
    v->cCor = QStringLiteral("1");
    v->xCor = QStringLiteral("BRANCO");
    v->cMod = QStringLiteral("123");
    v->vUnit = Currency(50000);
    v->vFrete = Currency(500);
    EXPECT_EQ(FilhosDe(EscreverCTe(cte).xml, Norm("")),
              (QStringList{"infCarga", "infDoc", "infModal", "veicNovos"}));
    cte.infCte.versao = 2.00;
    const QString xml = EscreverCTe(cte).xml;
    EXPECT_EQ(FilhosDe(xml, Norm("")),
              (QStringList{"infCarga", "infDoc", "seg", "infModal", "peri", "veicNovos"}));
    EXPECT_EQ(FilhosDe(xml, Norm("seg")), (QStringList{"respSeg", "xSeg", "nAver", "vCarga"}));
    // The four children are exactly the four fields filled in above; peri gains no element for a
    // field left empty.
    EXPECT_EQ(FilhosDe(xml, Norm("peri")),
              (QStringList{"nONU", "xNomeAE", "xClaRisco", "qTotProd"}));
}

// Builds up a CT-e OS for the transport of valuables step by step on one object. For this service
// the group has no infModal, so infServico and seg are its first two children.
TEST(CTeXmlWriterNormal, ValuablesCTeOS)
{
    TCTe os;
    PrepararCTeOS(os);
    os.ide.tpServ = TtpServ::svTranspValores;
    TSegCollectionItem *seg = os.infCTeNorm.seg.New();
    seg->nAver = QStringLiteral("123");
    seg->vCarga = Currency(100);
    TEscritaCTe e = EscreverCTe(os);
    EXPECT_EQ(FilhosDe(e.xml, Norm("")), (QStringList{"infServico", "seg"}));
    // nAver and vCarga are filled in, yet seg comes out with respSeg alone and raises no alert.
    EXPECT_EQ(FilhosDe(e.xml, Norm("seg")), QStringList{"respSeg"});
    EXPECT_TRUE(AlertasIguais(e.alertas, {}));
    // The last digit is changed from 0 to 1 to make the key wrong. It is still written, without
    // its prefix, and the alert comes along with it: a bad key does not suppress the element.
    os.infCTeNorm.refCTeCanc = QStringLiteral("CTe") + kChaveCTe.left(43) + u'1';
    e = EscreverCTe(os);
    EXPECT_EQ(FilhosDe(e.xml, Norm("")), (QStringList{"infServico", "seg", "refCTeCanc"}));
    EXPECT_EQ(TextoDe(e.xml, Norm("refCTeCanc")), kChaveCTe.left(43) + u'1');
    EXPECT_TRUE(AlertasIguais(e.alertas,
                              {AlertaN("#", "refCTeCanc", "Chave de acesso das NF-e referenciadas",
                                       "Conteúdo inválido")}));
    // The service's quantity, a referenced BP-e in place of the document, the GTV-e and its
    // components with a value.
    os.infCTeNorm.infServico.qCarga = Currency(3);
    TinfDocRefCollectionItem *ref = os.infCTeNorm.infDocRef.New();
    ref->nDoc = QStringLiteral("12");
    // nDoc is set as well, but the key takes its place: chBPe is the one child expected.
    ref->chBPe = kChave;
    TinfGTVeCollectionItem *gtv = os.infCTeNorm.infGTVe.New();
    gtv->chCTe = kChaveCTe;
    gtv->Comp.New()->vComp = Currency(10);
    // A component with no value. The expected list has one Comp for the two added, so this one is
    // skipped.
    gtv->Comp.New();
    e = EscreverCTe(os);
    EXPECT_EQ(SubarvoreDe(e.xml, Norm("infServico")),
              QStringLiteral("<infServico><xDescServ>FRETAMENTO EVENTUAL</xDescServ><infQ>"
                             "<qCarga>3.0000</qCarga></infQ></infServico>"));
    EXPECT_EQ(FilhosDe(e.xml, Norm("infDocRef")), QStringList{"chBPe"});
    EXPECT_EQ(FilhosDe(e.xml, Norm("infGTVe")), (QStringList{"chCTe", "Comp"}));
}

// A duplicate alone is enough to open cobr, and no empty fat is written next to it. Once vLiq has
// a value, fat appears and comes before dup, although it was filled in later.
TEST(CTeXmlWriterNormal, Billing)
{
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    TDupCollectionItem *d = cte.infCTeNorm.cobr.dup.New();
    d->nDup = QStringLiteral("001");
    // The due date is written as a date alone, so the midnight time leaves no trace in the output.
    d->dVenc = QDateTime(QDate(2025, 1, 10), QTime());
    d->vDup = Currency(1500);
    EXPECT_EQ(SubarvoreDe(EscreverCTe(cte).xml, Norm("cobr")),
              QStringLiteral("<cobr><dup><nDup>001</nDup><dVenc>2025-01-10</dVenc>"
                             "<vDup>1500.00</vDup></dup></cobr>"));
    cte.infCTeNorm.cobr.fat.vLiq = Currency(1500);
    EXPECT_EQ(FilhosDe(EscreverCTe(cte).xml, Norm("cobr")), (QStringList{"fat", "dup"}));
}

// Checks which reference a substitute CT-e gives for the one it replaces. At 2.00 it is tomaICMS
// or tomaNaoICMS; at 3.00 it is tomaICMS or refCteAnu, followed by indAlteraToma; at 4.00 just
// chCte and indAlteraToma remain.
TEST(CTeXmlWriterNormal, SubstituteByVersion)
{
    struct Caso
    {
        double versao;
        bool anulado;
        QStringList filhos;
    };
    for (const Caso &c :
         {Caso{2.00, false, {"chCte", "tomaICMS"}}, Caso{2.00, true, {"chCte", "tomaNaoICMS"}},
          Caso{3.00, false, {"chCte", "tomaICMS", "indAlteraToma"}},
          Caso{3.00, true, {"chCte", "refCteAnu", "indAlteraToma"}},
          Caso{4.00, true, {"chCte", "indAlteraToma"}}}) {
        // Gives each row its own label: version 2.00 yields 20 without and 21 with the voiding
        // key, and version 4.00 yields 41.
        SCOPED_TRACE(c.versao * 10 + c.anulado);
        TCTe cte;
        PrepararCTeRodoviario400(cte);
        cte.infCte.versao = c.versao;
        cte.ide.tpCTe = TtpCTe::ctSubstituto;
        TInfCteSub &s = cte.infCTeNorm.infCteSub;
        s.chCte = kChaveCTe;
        s.indAlteraToma = TIndicador::indSim;
        // Set in every row, so the rows with a voiding key show that this key wins over tomaICMS.
        s.tomaICMS.refNFe = kChave;
        if (c.anulado) {
            // The voiding key goes into two fields because the versions read different ones: 3.00
            // writes the one directly in infCteSub, and 2.00 the one inside tomaNaoICMS.
            s.refCteAnu = kChaveCTe;
            s.tomaNaoICMS.refCteAnu = kChaveCTe;
        }
        const TEscritaCTe e = EscreverCTe(cte);
        EXPECT_EQ(FilhosDe(e.xml, Norm("infCteSub")), c.filhos);
        EXPECT_TRUE(AlertasIguais(e.alertas, {}));
    }
    // tomaICMS: the NF-e key, else the paper invoice, else the CT-e key.
    TCTe cte;
    PrepararCTe300(cte);
    cte.ide.tpCTe = TtpCTe::ctSubstituto;
    TTomaICMS &t = cte.infCTeNorm.infCteSub.tomaICMS;
    // The document number is what marks the paper invoice as present. With it set, refNF is
    // written even though refCte is filled in too, and with fields such as mod and serie that the
    // test never sets. Clearing it below makes the writer fall back to refCte.
    t.refNF.CNPJCPF = QStringLiteral("11222333000181");
    t.refCte = kChaveCTe;
    EXPECT_EQ(FilhosDe(EscreverCTe(cte).xml, Norm("infCteSub/tomaICMS/refNF")),
              (QStringList{"CNPJ", "mod", "serie", "nro", "valor", "dEmi"}));
    t.refNF.CNPJCPF.clear();
    EXPECT_EQ(TextoDe(EscreverCTe(cte).xml, Norm("infCteSub/tomaICMS/refCte")), kChaveCTe);
}

// Every row fills in both the complement and the voiding data, so tpCTe alone decides which group
// is written. The complement's element is called chCTe at 3.00 and chave at 2.00, and 4.00 has no
// voiding group.
TEST(CTeXmlWriterNormal, ComplementAndVoiding)
{
    struct Caso
    {
        void (*preparar)(TCTe &);
        TtpCTe tpCTe;
        const char *grupo;
    };
    for (const Caso &c :
         {Caso{PrepararCTe300, TtpCTe::ctComplemento,
               "<infCteComp><chCTe>35241212345678000195570010000010001123456780</chCTe>"
               "</infCteComp>"},
          Caso{PrepararCTe200, TtpCTe::ctComplemento,
               "<infCteComp><chave>35241212345678000195570010000010001123456780</chave>"
               "</infCteComp>"},
          Caso{PrepararCTe300, TtpCTe::ctAnulacao,
               "<infCteAnu><chCte>35241212345678000195570010000010001123456780</chCte>"
               "<dEmi>2024-12-01</dEmi></infCteAnu>"},
          Caso{PrepararCTeRodoviario400, TtpCTe::ctAnulacao, "<ausente>"}}) {
        TCTe cte;
        c.preparar(cte);
        cte.ide.tpCTe = c.tpCTe;
        cte.infCteComp.chCTe = QStringLiteral("CTe") + kChaveCTe;
        cte.infCteAnu.chCte = kChaveCTe;
        cte.infCteAnu.dEmi = QDateTime(QDate(2024, 12, 1), QTime());
        SCOPED_TRACE(c.grupo);
        const QString xml = EscreverCTe(cte).xml;
        const QString nome = c.tpCTe == TtpCTe::ctComplemento ? QStringLiteral("infCteComp")
                                                              : QStringLiteral("infCteAnu");
        EXPECT_EQ(SubarvoreDe(xml, QStringLiteral("infCte/") + nome), QString::fromLatin1(c.grupo));
        // Neither type may carry infCTeNorm beside its own group, even where the version writes no
        // group at all.
        EXPECT_EQ(ContarElementos(xml, Norm("")), 0);
    }
    // 4.00: one group per key, alerted beyond ten; a wrong key alerted under the row.
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    cte.ide.tpCTe = TtpCTe::ctComplemento;
    // The first of eleven keys is wrong and the other ten are the same valid key. This yields one
    // alert for the key and one for passing the limit of ten, while the repeated keys raise none.
    // At 4.00 the keys come from this list, not from the single infCteComp used above.
    for (int i = 0; i < 11; ++i)
        cte.infCteCompLista.New()->chCTe = i ? kChaveCTe : kChaveCTe.left(43) + u'1';
    const TEscritaCTe e = EscreverCTe(cte);
    EXPECT_EQ(ContarElementos(e.xml, QStringLiteral("infCte/infCteComp")), 11);
    EXPECT_TRUE(AlertasIguais(
        e.alertas,
        {AlertaN("#383", "chCTe", "Chave de acesso das NF-e referenciadas", "Conteúdo inválido"),
         AlertaN("#382", "infCteComp", "",
                 "Número de ocorrências maior que o máximo permitido - Máximo 10")}));
    // A complement of 2.00 alerts its wrong key under "chave".
    TCTe c200;
    PrepararCTe200(c200);
    c200.ide.tpCTe = TtpCTe::ctComplemento;
    // The older version reads the single infCteComp. The alert changes its number along with its
    // tag: #411 here against #383 for the list.
    c200.infCteComp.chCTe = kChaveCTe.left(43) + u'1';
    EXPECT_TRUE(AlertasIguais(
        EscreverCTe(c200).alertas,
        {AlertaN("#411", "chave", "Chave de acesso das NF-e referenciadas", "Conteúdo inválido")}));
}

} // namespace fiscte
