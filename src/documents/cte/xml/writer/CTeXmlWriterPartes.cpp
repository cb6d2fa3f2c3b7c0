// TCTeXmlWriter: the parties (rem, exped, receb, dest, toma), the service value (vPrest with its
// components) and the linked payments (pgtoVinc).

#include "core/text/Texto.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/cte/xml/writer/CTeXmlWriter.h"
#include "documents/nfe/xml/writer/EscritaDFe.h"

using namespace TagsNFe;
using V = TVerificacao;

namespace fiscte {

namespace {

// rem; exped and receb write its rows but xFant, dest adds ISUF.
constexpr TTag kTagParte[] = {
    {"xNome", "#042", Texto, 2, 60, req, "Razão social ou Nome"},
    {"xFant", "#117", Texto, 2, 60, opt, "Nome fantasia"},
    {"fone", "#044", Texto, 7, 12, opt, "Telefone"},
    {"ISUF", "#184", Texto, 8, 9, opt, "Inscrição na SUFRAMA"},
    {"email", "#056", Texto, 1, 60, opt, "Endereço de E-mail"},
};

// GerarToma uses the first two rows only for the simplified CT-e; the others serve both forms. The
// taker has its own ids, so its rows cannot be swapped for those of kTagParte, whose phone limits
// and e-mail limits are the same.
constexpr TTag kTagToma[] = {
    {"toma", "#036", TagsNFe::Codigo, 1, 1, req, "Tomador do Serviço"},
    {"indIEToma", "#037", TagsNFe::Codigo, 1, 1, req, "Indicador de I.E. do tomador"},
    {"xNome", "#068", Texto, 2, 60, req, "Razão social ou Nome"},
    {"xFant", "#069", Texto, 2, 60, opt, "Nome fantasia"},
    {"fone", "#070", Texto, 7, 12, opt, "Telefone"},
    {"email", "#082", Texto, 1, 60, opt, "Endereço de E-mail"},
};

// GerarVPrest reads the first two rows and GerarComp the last two. As GerarComp also runs for the
// det items of the simplified CT-e, changing the 15-character limit of a component's name affects
// both.
constexpr TTag kTagVPrest[] = {
    {"vTPrest", "#209", Decimal2, 1, 15, req, "Valor total da prestação do serviço"},
    {"vRec", "#210", Decimal2, 1, 15, req, "Valor a Receber"},
    {"xNome", "#212", Texto, 1, 15, req, "Nome do Componente"},
    {"vComp", "#213", Decimal2, 1, 15, req, "Valor do Componente"},
};

// All three rows share one id, so only the field name tells them apart.
constexpr TTag kTagPgto[] = {
    {"tpMeioPgto", "#44", Texto, 2, 2, req, "Meio de pagamento utilizado"},
    {"CNPJReceb", "#44", Texto, 14, 14, req, "CNPJ do recebedor do pagamento"},
    {"CNPJBasePSP", "#44", Texto, 8, 8, req, "CNPJ base da instituição financeira"},
};

const QString kHomologacao300 =
    QStringLiteral("CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
const QString kHomologacao400 =
    QStringLiteral("CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

// One filled text is enough, and blanks do not count: a pair of "" and "  " is absent, while ""
// and "X" is present.
bool Presente(const QString &a, const QString &b)
{
    return !a.trimmed().isEmpty() || !b.trimmed().isEmpty();
}

Variant Valor(const Currency &c)
{
    return Variant(c.ToDouble());
}

} // namespace

// In the homologation environment the given name is ignored, even when it is empty, and the fixed
// text of the layout version takes its place. Elsewhere the name passes through unchanged.
QString TCTeXmlWriter::NomeParte(const QString &nome) const
{
    if (CTe.ide.tpAmb != TFisTipoAmbiente::taHomologacao)
        return nome;
    return Versao == TVersaoCTe::ve400 ? kHomologacao400 : kHomologacao300;
}

// The rows the four parties share, in their order; xFant (rem) and ISUF (dest) where the party's
// class has them.
template <class TParte>
TCTeXmlWriter::TNo TCTeXmlWriter::GerarParte(TParte &p, TEndereco &ender, const char *grupo,
                                             const char *grupoEnder)
{
    // A party with a name but no CNPJCPF still gets its group, so the steps below have to cope
    // with an empty document number. Only when both are blank does the caller receive nullptr.
    if (!Presente(p.CNPJCPF, p.xNome))
        return nullptr;
    TNo no = CreateElement(QString::fromLatin1(grupo));
    TFisXmlNode &e = *no;
    IdentificarParte(e, p.CNPJCPF, ender, "#039", "#040");
    MontarIE(e, p.IE, ender.UF);
    Campo(e, Tag(kTagParte, "xNome"), Variant(NomeParte(p.xNome)));
    // Decided at compile time by whether the party's class has the member. Renaming xFant or ISUF
    // in a class therefore causes no compile error here; the row just disappears from the XML.
    if constexpr (requires { p.xFant; })
        Campo(e, Tag(kTagParte, "xFant"), Variant(p.xFant));
    Campo(e, Tag(kTagParte, "fone"), Variant(SomenteNumeros(p.fone)));
    if constexpr (requires { p.ISUF; }) {
        const TTag &tISUF = Tag(kTagParte, "ISUF");
        Campo(e, tISUF, Variant(p.ISUF));
        // The field is already written at this point, so a number that fails the check stays in
        // the XML and only adds an alert. The check needs the option switched on and a non-empty
        // ISUF.
        if (Opcoes().ConferirInscricoes && !p.ISUF.isEmpty() && !VerificarInscricaoSUFRAMA(p.ISUF))
            Alerta(tISUF, QStringLiteral("Conteúdo inválido"));
    }
    // The address goes between the phone and the e-mail; attaching it later would change the order
    // of the elements.
    e.AttachChild(MontarEndereco(QString::fromLatin1(grupoEnder), ender));
    Campo(e, Tag(kTagParte, "email"), Variant(p.email));
    return no;
}

// The address is passed separately because its member has a different name in each class
// (enderReme, enderExped, enderReceb, enderDest), which the template could not reach through the
// party alone.
TCTeXmlWriter::TNo TCTeXmlWriter::GerarRem()
{
    return GerarParte(CTe.rem, CTe.rem.enderReme, "rem", "enderReme");
}

TCTeXmlWriter::TNo TCTeXmlWriter::GerarExped()
{
    return GerarParte(CTe.exped, CTe.exped.enderExped, "exped", "enderExped");
}

TCTeXmlWriter::TNo TCTeXmlWriter::GerarReceb()
{
    return GerarParte(CTe.receb, CTe.receb.enderReceb, "receb", "enderReceb");
}

TCTeXmlWriter::TNo TCTeXmlWriter::GerarDest()
{
    return GerarParte(CTe.dest, CTe.dest.enderDest, "dest", "enderDest");
}

TCTeXmlWriter::TNo TCTeXmlWriter::GerarToma()
{
    TToma &p = CTe.toma;
    // Presence is judged here by IE and xNome, where GerarParte looks at CNPJCPF and xNome.
    if (!Presente(p.IE, p.xNome))
        return nullptr;
    const bool simp = Modelo == TModeloCTe::moCTeSimp;
    TNo no = CreateElement(QStringLiteral("toma"));
    TFisXmlNode &e = *no;
    // These two fields must come first in the group, ahead of the identification, and are left out
    // entirely for the other models.
    if (simp) {
        Campo(e, Tag(kTagToma, "toma"), Variant(ConverteTomaParaStr(p.toma)));
        Campo(e, Tag(kTagToma, "indIEToma"), Variant(IndIEDestToStr(p.indIEToma)));
    }
    IdentificarParte(e, p.CNPJCPF, p.enderToma, "#064", "#065");
    MontarIE(e, p.IE, p.enderToma.UF);
    // Only the simplified CT-e's taker takes the homologation name.
    Campo(e, Tag(kTagToma, "xNome"),
          Variant(simp && CTe.ide.tpAmb == TFisTipoAmbiente::taHomologacao ? kHomologacao400
                                                                           : p.xNome));
    Campo(e, Tag(kTagToma, "xFant"), Variant(p.xFant));
    Campo(e, Tag(kTagToma, "fone"), Variant(SomenteNumeros(p.fone)));
    e.AttachChild(MontarEndereco(QStringLiteral("enderToma"), p.enderToma));
    Campo(e, Tag(kTagToma, "email"), Variant(p.email));
    return no;
}

// The element is built even when both values are zero and there are no components; there is no
// nullptr case.
TCTeXmlWriter::TNo TCTeXmlWriter::GerarVPrest()
{
    const TVPrest &v = CTe.vPrest;
    TNo no = CreateElement(QStringLiteral("vPrest"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kTagVPrest, "vTPrest"), Valor(v.vTPrest));
    Campo(e, Tag(kTagVPrest, "vRec"), Valor(v.vRec));
    GerarComp(e, v.Comp);
    return no;
}

void TCTeXmlWriter::GerarComp(TFisXmlNode &pai, const TCompCollection &lista)
{
    for (const auto &item : lista) {
        // A component needs both a name and a value other than the default Currency. One named
        // "FRETE" with no value is dropped, and so is one with a value but a blank name.
        if (item->xNome.trimmed().isEmpty() || item->vComp == Currency())
            continue;
        TFisXmlNode &comp = *pai.CreateChild(QStringLiteral("Comp"));
        Campo(comp, Tag(kTagVPrest, "xNome"), Variant(item->xNome));
        Campo(comp, Tag(kTagVPrest, "vComp"), Valor(item->vComp));
    }
    // The whole list is counted, including entries skipped above: with 995 entries of which 10 are
    // skipped, 985 are written and the alert is still raised.
    if (lista.Count() > 990)
        AlertaOcorrencias("#211", "Comp", "990");
}

// An empty list gives a pgtoVinc element with no children, not nullptr, so the caller decides
// whether the group belongs in the document.
TCTeXmlWriter::TNo TCTeXmlWriter::GerarPgtoVinc()
{
    const TpgtoCollection &lista = CTe.pgtoVinc.pgto;
    TNo no = CreateElement(QStringLiteral("pgtoVinc"));
    for (const auto &item : lista) {
        TFisXmlNode &p = *no->CreateChild(QStringLiteral("pgto"));
        // The payment number comes from the data, unlike nItem in GerarDet, so keeping it unique
        // and in sequence is up to whoever fills the list.
        p.PutAttribute(QStringLiteral("nPag"), QString::number(item->nPag));
        p.PutAttribute(QStringLiteral("idTransacao"), item->idTransacao);
        Campo(p, Tag(kTagPgto, "tpMeioPgto"), Variant(item->tpMeioPgto));
        // A CNPJ may contain letters, so it does not go through SomenteNumeros as the phones do.
        Campo(p, Tag(kTagPgto, "CNPJReceb"), Variant(LetrasEDigitosMaiusculos(item->CNPJReceb)));
        Campo(p, Tag(kTagPgto, "CNPJBasePSP"),
              Variant(LetrasEDigitosMaiusculos(item->CNPJBasePSP)));
    }
    // 99 payments pass; from 100 on the alert is raised, with all of them already written.
    if (lista.Count() > 99)
        AlertaOcorrencias("#42", "pgto", "99");
    return no;
}

} // namespace fiscte
