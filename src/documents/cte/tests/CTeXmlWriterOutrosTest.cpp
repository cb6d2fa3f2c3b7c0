// TCTeXmlWriter: the GTV-e's places and valuables, and the simplified CT-e's own groups.

#include "documents/cte/tests/CTeReferencia.h"
#include "documents/nfe/tests/NotasReferencia.h"

#include <gtest/gtest.h>

namespace fiscte {

// One model is written twice: bare as prepared, then with places, species and vehicles filled in.
// The differences between the two results therefore come from the data added in between.
TEST(CTeXmlWriterGTVe, PlacesAndValuables)
{
    TCTe gtve;
    PrepararGTVe(gtve);
    TEscritaCTe e = EscreverCTe(gtve);
    // Joining the names into one string checks their order as well as their presence, and a
    // failure prints as one readable line.
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infCte")).join(u' ').toStdString(),
              "ide emit rem dest detGTV");
    // With no species and no vehicles the group is still written, because qCarga appears even at
    // zero, with four decimals.
    EXPECT_EQ(SubarvoreDe(e.xml, QStringLiteral("infCte/detGTV")),
              QStringLiteral("<detGTV><qCarga>0.0000</qCarga></detGTV>"));
    EXPECT_TRUE(AlertasIguais(e.alertas, {}));

    gtve.origem.xLgr = QStringLiteral("RUA DA ORIGEM");
    gtve.origem.nro = QStringLiteral("1");
    gtve.origem.xBairro = QStringLiteral("CENTRO");
    gtve.origem.cMun = 3550308;
    gtve.origem.xMun = QStringLiteral("SAO PAULO");
    gtve.origem.CEP = 1001000;
    gtve.origem.UF = QStringLiteral("SP");
    gtve.origem.fone = QStringLiteral("(11) 3333-4444");
    gtve.destino.xMun = QStringLiteral("CAMPINAS"); // no street: no destino
    TinfEspecieCollectionItem *esp = gtve.detGTV.infEspecie.New();
    esp->vEspecie = 1000;
    gtve.detGTV.qCarga = 2;
    TinfVeiculoCollectionItem *v = gtve.detGTV.infVeiculo.New();
    v->placa = QStringLiteral("ABC1D23");
    v->UF = QStringLiteral("XX"); // optional and unchecked
    gtve.detGTV.infVeiculo.New()->placa = QStringLiteral("DEF4G56");
    e = EscreverCTe(gtve);
    // Skips the four groups ide, emit, rem and dest and takes the next two. A destino written
    // between origem and detGTV would push detGTV out of this slice and fail the comparison.
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infCte")).mid(4, 2),
              (QStringList{"origem", "detGTV"}));
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infCte/origem")),
              (QStringList{"xLgr", "nro", "xBairro", "cMun", "xMun", "CEP", "UF", "fone"}));
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infCte/detGTV")),
              (QStringList{"infEspecie", "qCarga", "infVeiculo", "infVeiculo"}));
    // Two vehicles match this path and the helper returns the first. Its UF of XX comes out as
    // given and raises no alert below.
    EXPECT_EQ(SubarvoreDe(e.xml, QStringLiteral("infCte/detGTV/infVeiculo")),
              QStringLiteral("<infVeiculo><placa>ABC1D23</placa><UF>XX</UF></infVeiculo>"));
    // The second vehicle has no UF, so two vehicles give one UF element: an empty optional field
    // is left out rather than written empty.
    EXPECT_EQ(ContarElementos(e.xml, QStringLiteral("infCte/detGTV/infVeiculo/UF")), 1);
    EXPECT_TRUE(AlertasIguais(e.alertas, {}));
}

// The same model is changed step by step, so each generation still carries the items, totals and
// version set before it.
TEST(CTeXmlWriterSimplificado, ItemsModalAndTotal)
{
    TCTe simp;
    PrepararCTeSimp(simp);
    TEscritaCTe e = EscreverCTe(simp);
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infCte")).join(u' ').toStdString(),
              "ide emit toma infCarga det infModal imp total");
    EXPECT_EQ(
        FilhosDe(e.xml, QStringLiteral("infCte/det")),
        (QStringList{"cMunIni", "xMunIni", "cMunFim", "xMunFim", "vPrest", "vRec", "infNFe"}));
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infCte/det/infNFe")), QStringList{"chNFe"});
    EXPECT_EQ(SubarvoreDe(e.xml, QStringLiteral("infCte/total")),
              QStringLiteral("<total><vTPrest>300.00</vTPrest><vTRec>300.00</vTRec></total>"));

    // Three items numbered from 1; a wrong end city alerted; the total of 4.00 with a value.
    for (int i = 0; i < 2; ++i) {
        // cMunFim is left at zero on both new items. The end city's name alone does not lead the
        // writer to a code.
        TdetCollectionItem *d = simp.det.New();
        d->cMunIni = 3550308;
        d->xMunIni = QStringLiteral("SAO PAULO");
        d->xMunFim = QStringLiteral("LUGAR NENHUM");
    }
    simp.imp.vTotDFe = 900;
    e = EscreverCTe(simp);
    EXPECT_TRUE(e.xml.contains(QStringLiteral("<det nItem=\"1\">")));
    EXPECT_TRUE(e.xml.contains(QStringLiteral("<det nItem=\"3\">")));
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/total/vTotDFe")), QStringLiteral("900.00"));
    const QString alerta =
        Alerta(QStringLiteral("#030"), QStringLiteral("cMunFim"),
               QStringLiteral("Código do Município onde o CT-e está sendo emitido"),
               QStringLiteral("Conteúdo inválido"));
    // One alert for each of the two added items and none for the prepared one. The invalid code is
    // still written, padded to seven digits.
    EXPECT_TRUE(AlertasIguais(e.alertas, {alerta, alerta}));
    EXPECT_TRUE(e.xml.contains(QStringLiteral("<cMunFim>0000000</cMunFim>")));
    simp.infCte.versao = 3.00;
    // vTotDFe still holds 900 here and only the version has changed, so its absence is due to
    // 3.00.
    EXPECT_EQ(ContarElementos(EscreverCTe(simp).xml, QStringLiteral("infCte/total/vTotDFe")), 0);

    // A rail modal: infModal holds only its version.
    simp.infCte.versao = 4.00;
    simp.ide.modal = TModal::mdFerroviario;
    // Matching the opening and closing tags side by side proves that nothing lies between them,
    // which a search for the element alone would not show.
    EXPECT_TRUE(EscreverCTe(simp).xml.contains(
        QStringLiteral("<infModal versaoModal=\"4.00\"></infModal>")));
}

TEST(CTeXmlWriterSimplificado, SubstituteWithBillingAndComponents)
{
    TCTe simp;
    PrepararCTeSimp(simp);
    simp.ide.tpCTe = TtpCTe::ctSubstCTeSimp;
    // The key is given with its CTe prefix. The expected chCte below holds just the 44 digits, so
    // the writer has to strip the prefix.
    simp.infCteSub.chCte = QStringLiteral("CTe35241212345678000195570010000010001123456780");
    simp.infCteSub.indAlteraToma = TIndicador::indSim;
    // An invoice number alone is enough to bring out cobr, which the list below places right after
    // infModal.
    simp.cobr.fat.nFat = QStringLiteral("F1");
    TCompCollectionItem *c = simp.det.GetItem(0)->Comp.New();
    c->xNome = QStringLiteral("FRETE");
    c->vComp = Currency(300);
    const TEscritaCTe e = EscreverCTe(simp);
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infCte")).join(u' ').toStdString(),
              "ide emit toma infCarga det infModal cobr infCteSub imp total");
    EXPECT_EQ(SubarvoreDe(e.xml, QStringLiteral("infCte/infCteSub")),
              QStringLiteral("<infCteSub><chCte>35241212345678000195570010000010001123456780"
                             "</chCte><indAlteraToma>1</indAlteraToma></infCteSub>"));
    EXPECT_EQ(SubarvoreDe(e.xml, QStringLiteral("infCte/det/Comp")),
              QStringLiteral("<Comp><xNome>FRETE</xNome><vComp>300.00</vComp></Comp>"));
    EXPECT_TRUE(AlertasIguais(e.alertas, {}));
}

TEST(CTeXmlWriterSimplificado, PreviousDocumentsOfAnItem)
{
    TCTe simp;
    PrepararCTeSimp(simp);
    TdetCollectionItem *d = simp.det.GetItem(0);
    // One more than the 990 allowed, the smallest count that raises the alert. All items repeat
    // the same key, and that raises no alert of its own.
    for (int i = 0; i < 991; ++i) {
        TinfDocAntCollectionItem *ant = d->infDocAnt.New();
        ant->chCTe = QStringLiteral("35241212345678000195570010000010001123456780");
        // Only the first previous document gets a partial NF-e, so the subtree read below has a
        // single source. Its key also loses its prefix when written.
        if (i == 0)
            ant->infNFeTranspParcial.New()->chNFe =
                QStringLiteral("NFe35241211222333000181550010000012341000012345");
    }
    const TEscritaCTe e = EscreverCTe(simp);
    // Going over the limit does not cut the list: all 991 items are written and the excess is
    // reported only through the alert.
    EXPECT_EQ(ContarElementos(e.xml, QStringLiteral("infCte/det/infDocAnt")), 991);
    EXPECT_EQ(SubarvoreDe(e.xml, QStringLiteral("infCte/det/infDocAnt/infNFeTranspParcial")),
              QStringLiteral("<infNFeTranspParcial><chNFe>35241211222333000181550010000012341"
                             "000012345</chNFe></infNFeTranspParcial>"));
    EXPECT_TRUE(AlertasIguais(
        e.alertas,
        {Alerta(
            QStringLiteral("#345"), QStringLiteral("infDocAnt"),
            QStringLiteral("Emissor do documento anterior"),
            QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo 990"))}));
}

} // namespace fiscte
