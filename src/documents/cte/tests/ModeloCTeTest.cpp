/*
 * Checks the in-memory CT-e document tree: the values its groups hold right after construction,
 * the item types its lists create, the selectors that pick one group among several, and the
 * precision of its money fields. Part of this is done at compile time with static_assert, so a
 * wrong item type stops the build before a test runs. The runtime tests build their own objects,
 * share no state and can run in any order. Lists are filled through New or Add, which return a
 * pointer to the item just created, while the list stays its owner.
 */
#include "documents/cte/model/CTeClasses.h"

#include <gtest/gtest.h>
#include <type_traits>

using namespace fiscte;

namespace {

// The document owns its items through its lists, so it must not be copyable. Code that needs it
// elsewhere passes a reference or moves a unique_ptr around.
static_assert(!std::is_copy_constructible_v<TCTe> && !std::is_copy_assignable_v<TCTe>);
// decltype does not evaluate its operand, so the temporary TCompl is never built and New never
// runs; only the return type is compared. ObsFisco and ObsCont must keep sharing one item type.
static_assert(std::is_same_v<decltype(TCompl{}.ObsFisco.New()), TObsContCollectionItem *>);
static_assert(std::is_same_v<decltype(TCompl{}.ObsCont.New()), TObsContCollectionItem *>);

// Groups are plain members that exist from construction, so they can be read without a null check.
// Absence is told by sentinel values such as cstVazio, crtNenhum or DataHoraNaoInformada(), and by
// lists whose Count() is 0.
TEST(ModeloCTe, DocumentoNovoTemGruposPresentesEListasVazias)
{
    TCTe cte;
    EXPECT_EQ(cte.ide.indGlobalizado, TIndicador::indNao);
    EXPECT_EQ(cte.ide.tpCTe, TtpCTe::ctNormal);
    EXPECT_EQ(cte.ide.dhEmi, DataHoraNaoInformada());
    EXPECT_EQ(cte.Compl.Entrega.comData.dProg, DataHoraNaoInformada());
    EXPECT_EQ(cte.imp.ICMS.SituacaoTributaria, TCSTIcms::cstVazio);
    // Grupo() is derived from SituacaoTributaria, so the empty situation checked above has to
    // select no group.
    EXPECT_EQ(cte.imp.ICMS.Grupo(), TGrupoICMSCTe::Nenhum);
    EXPECT_EQ(cte.imp.IBSCBS.CST, TCSTIBSCBS::cstIBSCBSNenhum);
    EXPECT_EQ(cte.emit.CRT, TCRTCTe::crtNenhum);
    EXPECT_EQ(cte.ide.toma4.enderToma.cPais, 0);
    // The sample mixes lists at the top of the document, such as autXML and det, with lists inside
    // nested groups, such as Compl.fluxo.pass.
    const int tamanhos[] = {cte.ide.infPercurso.Count(),
                            cte.ide.gCompraGov.refDFe.Count(),
                            cte.Compl.fluxo.pass.Count(),
                            cte.Compl.ObsCont.Count(),
                            cte.Compl.ObsFisco.Count(),
                            cte.vPrest.Comp.Count(),
                            cte.autXML.Count(),
                            cte.infCteCompLista.Count(),
                            cte.det.Count()};
    for (int n : tamanhos)
        EXPECT_EQ(n, 0);
}

// Lists three levels deep (document, group, nested list) are freed with the document; run
// under the sanitizer build this also proves nothing leaks or is freed twice.
TEST(ModeloCTe, ListasPreenchidasSaoLiberadasComODocumento)
{
    // The document lives on the heap so that reset() destroys it at a known point, while most of
    // its lists are still filled.
    auto cte = std::make_unique<TCTe>();
    for (int i = 0; i < 3; ++i) {
        cte->Compl.fluxo.pass.New()->xPass = QStringLiteral("P%1").arg(i);
        // QString(44, c) repeats one character, so the three passes store 44 times '1', '2' and
        // '3': the length of an access key, with different content in each item.
        cte->ide.gCompraGov.refDFe.New()->refDFeAnt = QString(44, QChar('1' + i));
        cte->ide.infPercurso.New()->UFPer = QStringLiteral("PR");
        cte->vPrest.Comp.New()->vComp = Currency(i);
        auto *obs = cte->Compl.ObsFisco.New();
        obs->xCampo = QStringLiteral("Campo");
        obs->xTexto = QStringLiteral("Texto %1").arg(i);
        cte->autXML.New()->CNPJCPF = QStringLiteral("12345678000190");
    }
    // Indexes start at zero, so item 2 is the one made in the third pass and holds P2.
    EXPECT_EQ(cte->Compl.fluxo.pass.GetItem(2)->xPass, "P2");
    EXPECT_EQ(cte->Compl.ObsFisco.GetItem(1)->xTexto, "Texto 1");
    // Three items make 2 the last valid index. Index 3 is the first one past the end and must
    // raise, so callers need not test the result for null.
    EXPECT_THROW(cte->Compl.ObsFisco.GetItem(3), EFisException);
    // Clear must touch its own list only: pass drops to 0 while refDFe, filled in the same loop,
    // keeps its 3 items. The final reset() then meets an emptied list beside full ones.
    cte->Compl.fluxo.pass.Clear();
    EXPECT_EQ(cte->Compl.fluxo.pass.Count(), 0);
    EXPECT_EQ(cte->ide.gCompraGov.refDFe.Count(), 3);
    cte.reset();
}

// TipoData and TipoHora select the group. Three date selectors (dpNaData, dpAteData,
// dpAPartirData) fold into comData and three hour selectors into comHora, so the group alone
// cannot tell them apart and the type code has to be kept inside the group as well.
TEST(ModeloCTe, EntregaEscolheOGrupoPeloSeletor)
{
    const struct
    {
        TtpPer tipo;
        TGrupoDataEntrega grupo;
    } datas[] = {{TtpPer::dpSemData, TGrupoDataEntrega::semData},
                 {TtpPer::dpNaData, TGrupoDataEntrega::comData},
                 {TtpPer::dpAteData, TGrupoDataEntrega::comData},
                 {TtpPer::dpAPartirData, TGrupoDataEntrega::comData},
                 {TtpPer::dpNoPeriodo, TGrupoDataEntrega::noPeriodo},
                 {TtpPer::dpNaoInformado, TGrupoDataEntrega::Nenhum}};
    const struct
    {
        TtpHor tipo;
        TGrupoHoraEntrega grupo;
    } horas[] = {{TtpHor::hrSemHora, TGrupoHoraEntrega::semHora},
                 {TtpHor::hrNoHorario, TGrupoHoraEntrega::comHora},
                 {TtpHor::hrAteHorario, TGrupoHoraEntrega::comHora},
                 {TtpHor::hrAPartirHorario, TGrupoHoraEntrega::comHora},
                 {TtpHor::hrNoIntervalo, TGrupoHoraEntrega::noInter},
                 {TtpHor::hrNaoInformado, TGrupoHoraEntrega::Nenhum}};
    // One object serves both loops, so each pass also shows that the group follows the current
    // selector and keeps nothing from the previous row.
    TEntrega e;
    for (const auto &d : datas) {
        e.TipoData = d.tipo;
        // The selector is streamed as an int so that a failure tells which row of the table broke.
        EXPECT_EQ(e.GrupoData(), d.grupo) << int(d.tipo);
    }
    for (const auto &h : horas) {
        e.TipoHora = h.tipo;
        EXPECT_EQ(e.GrupoHora(), h.grupo) << int(h.tipo);
    }
    // The code written is the chosen group's tpPer, not the selector.
    e.TipoData = TtpPer::dpAteData;
    e.comData.tpPer = TtpPer::dpAteData;
    EXPECT_EQ(ConverteTpPerParaStr(e.comData.tpPer), "2");
}

// Grupo() does not map situations one to one. 40, 41 and 51 share ICMS45, while cst45 itself gives
// Nenhum although the group bears that number. 90 splits in two: cst90 goes to ICMS90 and
// cst90OutraUF to ICMSOutraUF. A situation with no group here, such as cst10, gives Nenhum instead
// of raising.
TEST(ModeloCTe, SituacaoDoICMSEscolheOGrupo)
{
    const struct
    {
        TCSTIcms cst;
        TGrupoICMSCTe grupo;
    } casos[] = {{TCSTIcms::cst00, TGrupoICMSCTe::ICMS00},
                 {TCSTIcms::cst20, TGrupoICMSCTe::ICMS20},
                 {TCSTIcms::cst40, TGrupoICMSCTe::ICMS45},
                 {TCSTIcms::cst41, TGrupoICMSCTe::ICMS45},
                 {TCSTIcms::cst51, TGrupoICMSCTe::ICMS45},
                 {TCSTIcms::cst60, TGrupoICMSCTe::ICMS60},
                 {TCSTIcms::cst90, TGrupoICMSCTe::ICMS90},
                 {TCSTIcms::cst90OutraUF, TGrupoICMSCTe::ICMSOutraUF},
                 {TCSTIcms::cstSN, TGrupoICMSCTe::ICMSSN},
                 {TCSTIcms::cst10, TGrupoICMSCTe::Nenhum},
                 {TCSTIcms::cst45, TGrupoICMSCTe::Nenhum},
                 {TCSTIcms::cstVazio, TGrupoICMSCTe::Nenhum}};
    TImp imp;
    for (const auto &c : casos) {
        imp.ICMS.SituacaoTributaria = c.cst;
        EXPECT_EQ(imp.ICMS.Grupo(), c.grupo) << int(c.cst);
    }
    // A 41 situation filled only in ICMS45 keeps its CST there.
    imp.ICMS.SituacaoTributaria = TCSTIcms::cst41;
    // The CST inside a group is a member apart from the selector. Storing 41 in ICMS45 leaves
    // ICMS00.CST at cstVazio, so the groups do not share that field.
    imp.ICMS.ICMS45.CST = TCSTIcms::cst41;
    EXPECT_EQ(imp.ICMS.Grupo(), TGrupoICMSCTe::ICMS45);
    EXPECT_EQ(CSTIcmsToStr(imp.ICMS.ICMS45.CST), "41");
    EXPECT_EQ(imp.ICMS.ICMS00.CST, TCSTIcms::cstVazio);
}

// Money is held as a whole number of ten-thousandths, which Raw() exposes: 1234.5678 is stored as
// 12345678. Comparing Raw() checks the stored digits exactly, with no floating-point tolerance.
TEST(ModeloCTe, DinheiroGuardaQuatroCasas)
{
    TVPrest v;
    v.vTPrest = 1234.5678;
    EXPECT_EQ(v.vTPrest.Raw(), 12345678);
    v.vRec = 1.23456; // a fifth place rounds to the fourth
    EXPECT_EQ(v.vRec.Raw(), 12346);
    // 1.23454 is 12345.4 ten-thousandths and goes down to 12345, while 1.23456 above is 12345.6
    // and goes up to 12346. Truncation would fail the first case and rounding up would fail this
    // one.
    v.vRec = 1.23454;
    EXPECT_EQ(v.vRec.Raw(), 12345);
    TImp imp;
    imp.ICMS.ICMS00.vICMS = 10.00004;
    EXPECT_EQ(imp.ICMS.ICMS00.vICMS.Raw(), 100000);
    // All nine places must survive here. A Currency would keep only 0.1235, so this assertion
    // fails if the field's type is changed to the money type.
    imp.IBSCBS.gIBSCBS.gCBS.vCBS = 0.123456789; // IBS/CBS values are doubles
    EXPECT_DOUBLE_EQ(imp.IBSCBS.gIBSCBS.gCBS.vCBS, 0.123456789);
}

} // namespace

// The seal item serves every seal list; infQ, infNFe and seg offer Add; detVag offers no New.
static_assert(std::is_same_v<decltype(TinfUnidTranspCollectionItem{}.lacUnidTransp.New()),
                             TLacreCollectionItem *>);
static_assert(std::is_same_v<decltype(TinfUnidCargaCollectionItem{}.lacUnidCarga.New()),
                             TLacreCollectionItem *>);
static_assert(std::is_same_v<decltype(TRodo{}.lacRodo.New()), TLacreCollectionItem *>);
static_assert(
    std::is_same_v<decltype(TdetContCollectionItem{}.lacre.New()), TLacreCollectionItem *>);
static_assert(std::is_same_v<decltype(TInfCarga{}.infQ.Add()), TInfQCollectionItem *>);
static_assert(std::is_same_v<decltype(TInfDoc{}.infNFe.Add()), TInfNFeCollectionItem *>);
static_assert(std::is_same_v<decltype(TInfCTeNorm{}.seg.Add()), TSegCollectionItem *>);
static_assert(std::is_same_v<decltype(TdetCollectionItem{}.infNFe.New()), TInfNFeCollectionItem *>);
// The parameter l is never constructed; the concept is true when the expression l.New() compiles
// for L and false otherwise, without a build error.
template <typename L>
concept TemNew = requires(L l)
{
    l.New();
};
// The negation guards the list's interface: the build stops if this collection gains a callable
// New.
static_assert(!TemNew<TDetVagCollection>);

TEST(ModeloCTe, GruposDoNormalEDosOutrosTiposNascemVazios)
{
    TCTe cte;
    // Reading through a const reference makes the test also require that Count() and GetItem() can
    // be called on const lists.
    const TInfCTeNorm &norm = cte.infCTeNorm;
    EXPECT_EQ(norm.infCteSub.indAlteraToma, TIndicador::indNao);
    // The normal group and the document each have an infCteSub of their own, so both starting
    // values are checked.
    EXPECT_EQ(cte.infCteSub.indAlteraToma, TIndicador::indNao);
    EXPECT_EQ(norm.ferrov.detVag.Count(), 0);
    // Index 0 is already out of range in an empty list and raises like any other bad index.
    EXPECT_THROW(norm.ferrov.detVag.GetItem(0), EFisException);
    EXPECT_EQ(norm.infCteSub.tomaICMS.refNF.dEmi, DataHoraNaoInformada());
    EXPECT_EQ(cte.infCteAnu.dEmi, DataHoraNaoInformada());
    EXPECT_EQ(norm.rodoOS.infFretamento.dhViagem, DataHoraNaoInformada());
    EXPECT_EQ(cte.pgtoVinc.pgto.Count(), 0);
    EXPECT_EQ(cte.det.Count(), 0);
}

// Every list of the normal document and of the other kinds filled, nested to the deepest level,
// and the document freed (run under the sanitizer for leaks and double frees).
TEST(ModeloCTe, ArvoresDoNormalEDosOutrosTiposSaoLiberadasComODocumento)
{
    auto cte = std::make_unique<TCTe>();
    // This reference, like the item pointers taken below, points into *cte and dangles once
    // reset() runs, so the reads have to come before it.
    TInfCTeNorm &norm = cte->infCTeNorm;

    auto *nf = norm.infDoc.infNF.New();
    auto *unid = nf->infUnidTransp.New();
    unid->lacUnidTransp.New()->nLacre = QStringLiteral("L1");
    auto *carga = unid->infUnidCarga.New();
    carga->lacUnidCarga.New()->nLacre = QStringLiteral("L2");
    nf->infUnidCarga.New()->idUnidCarga = QStringLiteral("C1");
    // Each New returns the item that holds the next list, so one expression builds a whole branch.
    // Items left blank still have to be freed.
    norm.infDoc.infNFe.Add()->infUnidTransp.New()->infUnidCarga.New();
    norm.infDoc.infOutros.New()->infUnidCarga.New()->lacUnidCarga.New();
    norm.infDoc.infDCe.New()->chave = QStringLiteral("k");
    norm.infCarga.infQ.Add()->qCarga = Currency::Parse(QStringLiteral("1.2345"));
    norm.seg.Add()->xSeg = QStringLiteral("Seguradora");
    norm.docAnt.emiDocAnt.New()->idDocAnt.New()->idDocAntPap.New()->nDoc = QStringLiteral("1");
    // GetItem(0) goes back to the items made on the previous line, so that idDocAntPap and
    // idDocAntEle are both filled under one parent.
    norm.docAnt.emiDocAnt.GetItem(0)->idDocAnt.GetItem(0)->idDocAntEle.New()->chCTe = "c";
    norm.rodo.occ.New()->emiOcc.CNPJ = QStringLiteral("1");
    norm.rodo.valePed.New();
    norm.rodo.veic.New()->prop.RNTRC = QStringLiteral("R");
    norm.rodo.lacRodo.New();
    norm.rodo.moto.New();
    norm.aereo.natCarga.cInfManu.New()->cInfManu = TcInfManu::im02;
    norm.aereo.peri.New()->nONU = QStringLiteral("1234");
    norm.aquav.balsa.New();
    auto *cont = norm.aquav.detCont.New();
    cont->lacre.New();
    cont->infDoc.infNF.New();
    cont->infDoc.infNFe.New();
    norm.ferrov.ferroEnv.New()->enderFerro.xMun = QStringLiteral("M");
    norm.peri.New();
    norm.veicNovos.New();
    norm.cobr.dup.New();
    norm.infServVinc.infCTeMultimodal.New();
    norm.infDocRef.New();
    norm.infGTVe.New()->Comp.New();

    cte->infCteCompLista.New()->chCTe = QStringLiteral("A");
    cte->infCteCompLista.New()->chCTe = QStringLiteral("B");
    cte->detGTV.infEspecie.New();
    cte->detGTV.infVeiculo.New();
    auto *det = cte->det.New();
    det->Comp.New();
    det->infNFe.New()->chave = QStringLiteral("n");
    det->infDocAnt.New()->infNFeTranspParcial.New()->chNFe = QStringLiteral("p");
    cte->infModal.rodo.occ.New();
    cte->infCarga.infQ.New();
    cte->cobr.dup.New();
    cte->pgtoVinc.pgto.New()->nPag = 1;

    // L1 was stored in the transport unit's seals and L2 in those of the cargo unit inside it.
    // Getting L2 back four lists deep shows that the two levels are not mixed up.
    EXPECT_EQ(norm.infDoc.infNF.GetItem(0)
                  ->infUnidTransp.GetItem(0)
                  ->infUnidCarga.GetItem(0)
                  ->lacUnidCarga.GetItem(0)
                  ->nLacre,
              "L2");
    EXPECT_EQ(norm.infCarga.infQ.GetItem(0)->qCarga, Currency::Parse(QStringLiteral("1.2345")));
    // Two complemented keys go in the list; the single group of earlier layouts stays empty.
    EXPECT_EQ(cte->infCteCompLista.Count(), 2);
    EXPECT_EQ(cte->infCteCompLista.GetItem(1)->chCTe, "B");
    EXPECT_TRUE(cte->infCteComp.chCTe.isEmpty());
    EXPECT_EQ(cte->det.GetItem(0)->infDocAnt.GetItem(0)->infNFeTranspParcial.GetItem(0)->chNFe,
              "p");
    // The simplified CT-e's modal is an object apart from the normal document's.
    EXPECT_NE(&cte->infModal.rodo, &norm.rodo);
    EXPECT_EQ(cte->infModal.rodo.occ.Count(), 1);
    EXPECT_EQ(norm.rodo.occ.Count(), 1);
    // Different addresses alone would not rule out shared list contents. This second item takes
    // the simplified modal's list to 2, and the normal document's list must stay at 1.
    cte->infModal.rodo.occ.New();
    EXPECT_EQ(norm.rodo.occ.Count(), 1);
    cte.reset();
}
