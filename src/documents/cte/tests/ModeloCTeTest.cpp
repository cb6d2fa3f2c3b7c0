#include "documents/cte/model/CTeClasses.h"

#include <gtest/gtest.h>
#include <type_traits>

using namespace fiscte;

namespace {

static_assert(!std::is_copy_constructible_v<TCTe> && !std::is_copy_assignable_v<TCTe>);
static_assert(std::is_same_v<decltype(TCompl{}.ObsFisco.New()), TObsContCollectionItem *>);
static_assert(std::is_same_v<decltype(TCompl{}.ObsCont.New()), TObsContCollectionItem *>);

TEST(ModeloCTe, DocumentoNovoTemGruposPresentesEListasVazias)
{
    TCTe cte;
    EXPECT_EQ(cte.ide.indGlobalizado, TIndicador::indNao);
    EXPECT_EQ(cte.ide.tpCTe, TtpCTe::ctNormal);
    EXPECT_EQ(cte.ide.dhEmi, DataHoraNaoInformada());
    EXPECT_EQ(cte.Compl.Entrega.comData.dProg, DataHoraNaoInformada());
    EXPECT_EQ(cte.imp.ICMS.SituacaoTributaria, TCSTIcms::cstVazio);
    EXPECT_EQ(cte.imp.ICMS.Grupo(), TGrupoICMSCTe::Nenhum);
    EXPECT_EQ(cte.imp.IBSCBS.CST, TCSTIBSCBS::cstIBSCBSNenhum);
    EXPECT_EQ(cte.emit.CRT, TCRTCTe::crtNenhum);
    EXPECT_EQ(cte.ide.toma4.enderToma.cPais, 0);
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
    auto cte = std::make_unique<TCTe>();
    for (int i = 0; i < 3; ++i) {
        cte->Compl.fluxo.pass.New()->xPass = QStringLiteral("P%1").arg(i);
        cte->ide.gCompraGov.refDFe.New()->refDFeAnt = QString(44, QChar('1' + i));
        cte->ide.infPercurso.New()->UFPer = QStringLiteral("PR");
        cte->vPrest.Comp.New()->vComp = Currency(i);
        auto *obs = cte->Compl.ObsFisco.New();
        obs->xCampo = QStringLiteral("Campo");
        obs->xTexto = QStringLiteral("Texto %1").arg(i);
        cte->autXML.New()->CNPJCPF = QStringLiteral("12345678000190");
    }
    EXPECT_EQ(cte->Compl.fluxo.pass.GetItem(2)->xPass, "P2");
    EXPECT_EQ(cte->Compl.ObsFisco.GetItem(1)->xTexto, "Texto 1");
    EXPECT_THROW(cte->Compl.ObsFisco.GetItem(3), EFisException);
    cte->Compl.fluxo.pass.Clear();
    EXPECT_EQ(cte->Compl.fluxo.pass.Count(), 0);
    EXPECT_EQ(cte->ide.gCompraGov.refDFe.Count(), 3);
    cte.reset();
}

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
    TEntrega e;
    for (const auto &d : datas) {
        e.TipoData = d.tipo;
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
    imp.ICMS.ICMS45.CST = TCSTIcms::cst41;
    EXPECT_EQ(imp.ICMS.Grupo(), TGrupoICMSCTe::ICMS45);
    EXPECT_EQ(CSTIcmsToStr(imp.ICMS.ICMS45.CST), "41");
    EXPECT_EQ(imp.ICMS.ICMS00.CST, TCSTIcms::cstVazio);
}

TEST(ModeloCTe, DinheiroGuardaQuatroCasas)
{
    TVPrest v;
    v.vTPrest = 1234.5678;
    EXPECT_EQ(v.vTPrest.Raw(), 12345678);
    v.vRec = 1.23456; // a fifth place rounds to the fourth
    EXPECT_EQ(v.vRec.Raw(), 12346);
    v.vRec = 1.23454;
    EXPECT_EQ(v.vRec.Raw(), 12345);
    TImp imp;
    imp.ICMS.ICMS00.vICMS = 10.00004;
    EXPECT_EQ(imp.ICMS.ICMS00.vICMS.Raw(), 100000);
    imp.IBSCBS.gIBSCBS.gCBS.vCBS = 0.123456789; // IBS/CBS values are doubles
    EXPECT_DOUBLE_EQ(imp.IBSCBS.gIBSCBS.gCBS.vCBS, 0.123456789);
}

} // namespace
