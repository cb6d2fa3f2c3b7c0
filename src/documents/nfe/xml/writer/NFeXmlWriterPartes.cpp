// TNFeXmlWriter: the parties (emit, avulsa, dest, retirada, entrega), autXML and agropecuario.

#include "core/text/Texto.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/nfe/xml/writer/EscritaDFe.h"
#include "documents/nfe/xml/writer/NFeXmlWriter.h"

using namespace TagsNFe;
using V = TVerificacao;

namespace {

// Builds the XML groups of the note's parties and places, the autXML entries and the agropecuario
// group from the shared NFe model. Every group has a constexpr table of rows, found by name, and a
// method that feeds them to Campo in the order the elements must appear. Addresses first pass
// local copies of municipality code, name and UF through NormatizarMunicipio, and the results are
// what is written. The recipient needs its address built before its IE is checked, since the check
// uses the UF that came out of it. Alerts are raised beside the written elements and do not stop
// the output.
constexpr TTag kEmit[] = {
    {"xNome", "C03", Texto, 2, 60, req, "Razão social ou Nome"},
    {"xFant", "C04", Texto, 1, 60, opt, "Nome fantasia"},
    {"IE", "C17", Texto, 0, 14, req, "Inscrição Estadual"},
    {"IEST", "C18", Texto, 2, 14, opt, "Inscrição Estadual do Substituto tributário"},
    {"IM", "C19", Texto, 1, 15, opt, "Inscrição Municipal"},
    {"CNAE", "C20", Texto, 7, 7, opt, "Classificação Nacional de Atividades Econômicas"},
    {"CRT", "C21", Codigo, 1, 1, req, "Código de Regime Tributário"},
    {"ISUFEmit", "C22", Texto, 8, 9, opt, "Inscrição do emitente da Suframa"},
};

// Differs from the recipient's table where the rules differ: CEP is required here, and cPais has
// no country check because GerarEnderEmit writes a constant.
constexpr TTag kEnderEmit[] = {
    {"xLgr", "C06", Texto, 2, 60, req, "Logradouro"},
    {"nro", "C07", Texto, 1, 60, req, "Número do Logradouro"},
    {"xCpl", "C08", Texto, 1, 60, opt, "Complemento"},
    {"xBairro", "C09", Texto, 2, 60, req, "Bairro"},
    {"cMun", "C10", Inteiro, 1, 7, req, "Código IBGE do município", V::CodigoMunicipio},
    {"xMun", "C11", Texto, 2, 60, req, "Nome do município"},
    {"UF", "C12", Texto, 2, 2, req, "Sigla da UF", V::SiglaUF},
    {"CEP", "C13", Inteiro, 8, 8, req, "CEP"},
    {"cPais", "C14", Inteiro, 4, 4, opt, "Código do País"},
    {"xPais", "C15", Texto, 1, 60, opt, "Nome do País"},
    {"fone", "C16", Digitos, 6, 14, opt, "Telefone"},
};

constexpr TTag kAvulsa[] = {
    {"CNPJ", "D02", Texto, 14, 14, req, "CNPJ(MF)"},
    {"xOrgao", "D03", Texto, 1, 60, req, "Orgão emitente"},
    {"matr", "D04", Texto, 1, 60, req, "Matrícula do agente"},
    {"xAgente", "D05", Texto, 1, 60, req, "Nome do agente"},
    {"fone", "D06", Digitos, 6, 14, opt, "Telefone"},
    {"UF", "D07", Texto, 2, 2, req, "Sigla da UF", V::SiglaUF},
    {"nDAR", "D08", Texto, 1, 60, opt, "Número do Documento Arrecadação de Receita"},
    {"dEmi", "D09", Data, 10, 10, opt, "Data de emissão"},
    {"vDAR", "D10", Decimal2, 1, 15, opt,
     "Valor total constante no Documento de arrecadação de Receita"},
    {"repEmi", "D11", Texto, 1, 60, req, "Repartição Fiscal emitente"},
    {"dPag", "D12", Data, 10, 10, opt, "Data de pagamento do Documento de Arrecadação"},
};

// The req of xNome is only the default; GerarDest overrides it to opt for notes that are not NF-e.
// The CNPJ or CPF has no row because AddNodeCNPJCPF receives its IDs directly.
constexpr TTag kDest[] = {
    {"idEstrangeiro", "E03a", Texto, 0, 20, req, "Documento de Identificação do Estrangeiro"},
    {"xNome", "E04", Texto, 2, 60, req, "Razão social ou Nome"},
    {"indIEDest", "E16a", Codigo, 1, 1, req, "Indicador da IE do Destinatário"},
    {"IE", "E17", Texto, 0, 14, req, "Inscrição Estadual"},
    {"ISUF", "E18", Texto, 8, 9, opt, "Inscrição na SUFRAMA"},
    {"IM", "E18a", Texto, 1, 15, opt, "Inscrição Municipal"},
    {"email", "E19", Texto, 1, 60, opt, "Endereço de E-mail"},
};

constexpr TTag kEnderDest[] = {
    {"xLgr", "E06", Texto, 2, 60, req, "Logradouro"},
    {"nro", "E07", Texto, 1, 60, req, "Número do Logradouro"},
    {"xCpl", "E08", Texto, 1, 60, opt, "Complemento"},
    {"xBairro", "E09", Texto, 1, 60, req, "Bairro"},
    {"cMun", "E10", Inteiro, 1, 7, req, "Código IBGE do município", V::CodigoMunicipio},
    {"xMun", "E11", Texto, 2, 60, req, "Nome do município"},
    {"UF", "E12", Texto, 2, 2, req, "Sigla da UF", V::SiglaUF},
    {"CEP", "E13", Inteiro, 8, 8, opt, "CEP"},
    {"cPais", "E14", Inteiro, 2, 4, opt, "Código do País", V::CodigoPais},
    {"xPais", "E15", Texto, 2, 60, opt, "Nome do País"},
    {"fone", "E16", Digitos, 6, 14, opt, "Telefone"},
};

// retirada (F) and entrega (G) write the same rows under their own IDs.
#define ORV_TAGS_LOCAL(L)                                                                          \
    {                                                                                              \
        {"xNome", L "02b", Texto, 2, 60, opt, "Razão social ou Nome"},                             \
            {"xLgr", L "03", Texto, 2, 60, req, "Logradouro"},                                     \
            {"nro", L "04", Texto, 1, 60, req, "Número do Logradouro"},                            \
            {"xCpl", L "05", Texto, 1, 60, opt, "Complemento"},                                    \
            {"xBairro", L "06", Texto, 2, 60, req, "Bairro"},                                      \
            {"cMun", L "07", Inteiro, 1, 7, req, "Código IBGE do município", V::CodigoMunicipio},  \
            {"xMun", L "08", Texto, 2, 60, req, "Nome do município"},                              \
            {"UF", L "09", Texto, 2, 2, req, "Sigla da UF", V::SiglaUF},                           \
            {"CEP", L "10", Inteiro, 8, 8, opt, "CEP"},                                            \
            {"cPais", L "11", Inteiro, 1, 4, opt, "Código do País", V::CodigoPais},                \
            {"xPais", L "12", Texto, 2, 60, opt, "Nome do País"},                                  \
            {"fone", L "13", Digitos, 6, 14, opt, "Telefone"},                                     \
            {"email", L "14", Texto, 1, 60, opt, "Endereço de E-mail"},                            \
            {"IE", L "15", Digitos, 2, 14, opt, "Inscrição Estadual"},                             \
    }
// The letter is joined to each suffix as adjacent string literals, so L \"09\" gives F09 here and
// G09 below. GerarLocal relies on both tables having the same 14 rows in the same order, which
// holds while both come from this macro.
constexpr TTag kRetirada[] = ORV_TAGS_LOCAL("F");
constexpr TTag kEntrega[] = ORV_TAGS_LOCAL("G");
#undef ORV_TAGS_LOCAL

// tpGuia stands before UFGuia although its ID is higher; rows are found by name, so only the calls
// in GerarAgropecuario set the element order.
constexpr TTag kGuiaTransito[] = {
    {"tpGuia", "ZF06", Codigo, 0, 1, req},
    {"UFGuia", "ZF05", Texto, 0, 2, req},
    {"serieGuia", "ZF07", Texto, 1, 9, opt},
    {"nGuia", "ZF08", Inteiro, 1, 9, req},
};

constexpr TTag kDefensivo[] = {
    {"nReceituario", "ZF03", Texto, 1, 30, req},
    {"CPFRespTec", "ZF03a", Texto, 1, 11, req},
};

// Replaces the recipient's name in GerarDest when the note is for the homologation environment.
const QString kTextoHomologacao =
    QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

} // namespace

// Issuer -----------------------------------------------------------------------------------------

TNFeXmlWriter::TNo TNFeXmlWriter::GerarEmit()
{
    const TEmit &emit = NFe.emit;
    TNo no = CreateElement(QStringLiteral("emit"));
    TFisXmlNode &e = *no;
    // The document node goes first, ahead of xNome; the two IDs are those for its CNPJ and CPF
    // forms.
    e.AttachChild(AddNodeCNPJCPF(QStringLiteral("C02"), QStringLiteral("C02a"), emit.CNPJCPF));
    Campo(e, Tag(kEmit, "xNome"), Variant(emit.xNome));
    Campo(e, Tag(kEmit, "xFant"), Variant(emit.xFant));
    e.AttachChild(GerarEnderEmit());
    const TTag &tIE = Tag(kEmit, "IE");
    // ISENTO is passed as it stands, since it has no digits for SomenteNumeros to keep; other
    // values lose their punctuation.
    Campo(e, tIE, Variant(emit.IE == u"ISENTO" ? emit.IE : SomenteNumeros(emit.IE)));
    // The check runs after the element is written and only adds alerts. It looks at the IE as
    // typed in the model, against the UF derived from ide.cUF and not the one in the issuer's
    // address. Notes with procEmi1 skip it.
    if (Opcoes().ConferirInscricoes && NFe.ide.procEmi != TFisProcessoEmissao::procEmi1) {
        if (emit.IE.isEmpty())
            Alerta(tIE, QStringLiteral("Nenhum valor informado"));
        else if (!VerificarIEDFe(emit.IE, ConverteCodigoUFParaSigla(NFe.ide.cUF)))
            Alerta(tIE, QStringLiteral("Conteúdo inválido"));
    }
    Campo(e, Tag(kEmit, "IEST"), Variant(emit.IEST));
    Campo(e, Tag(kEmit, "IM"), Variant(emit.IM));
    // CNAE depends on IM: with an empty IM it is left out even when the model has a value.
    if (!emit.IM.isEmpty())
        Campo(e, Tag(kEmit, "CNAE"), Variant(emit.CNAE));
    if (Desde(2.00))
        Campo(e, Tag(kEmit, "CRT"), Variant(ConverteCRTParaStr(emit.CRT)));
    Campo(e, Tag(kEmit, "ISUFEmit"), Variant(emit.ISUFEmit));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarEnderEmit()
{
    const TenderEmit &end = NFe.emit.enderEmit;
    // Copies, because NormatizarMunicipio may replace all three; the rows below write the copies
    // and the model keeps what the user gave.
    int cMun = end.cMun;
    QString xMun = end.xMun;
    QString uf = end.UF;
    // The issuer's country is fixed at 1058, both for this lookup and in the cPais element,
    // whatever the model holds. GerarEnderDest passes the model's own country instead.
    NormatizarMunicipio(cMun, xMun, uf, 1058, Opcoes().NormatizarMunicipios,
                        Opcoes().PathArquivoMunicipios);
    TNo no = CreateElement(QStringLiteral("enderEmit"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kEnderEmit, "xLgr"), Variant(end.xLgr));
    Campo(e, Tag(kEnderEmit, "nro"),
          Variant(FormatarNumeroEndereco(Opcoes().CompletarNumeroEndereco, end.nro)));
    Campo(e, Tag(kEnderEmit, "xCpl"), Variant(end.xCpl));
    Campo(e, Tag(kEnderEmit, "xBairro"), Variant(end.xBairro));
    Campo(e, Tag(kEnderEmit, "cMun"), Variant(cMun));
    Campo(e, Tag(kEnderEmit, "xMun"), Variant(xMun));
    Campo(e, Tag(kEnderEmit, "UF"), Variant(uf));
    Campo(e, Tag(kEnderEmit, "CEP"), Variant(end.CEP));
    Campo(e, Tag(kEnderEmit, "cPais"), Variant(1058));
    Campo(e, Tag(kEnderEmit, "xPais"), Variant(end.xPais));
    Campo(e, Tag(kEnderEmit, "fone"), Variant(SomenteNumeros(end.fone)));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarAvulsa()
{
    const TAvulsa &a = NFe.avulsa;
    // The CNPJ decides for the whole group: while it is blank, none of the other avulsa fields
    // reach the XML.
    if (a.CNPJ.trimmed().isEmpty())
        return nullptr;
    TNo no = CreateElement(QStringLiteral("avulsa"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kAvulsa, "CNPJ"), Variant(a.CNPJ));
    Campo(e, Tag(kAvulsa, "xOrgao"), Variant(a.xOrgao));
    Campo(e, Tag(kAvulsa, "matr"), Variant(a.matr));
    Campo(e, Tag(kAvulsa, "xAgente"), Variant(a.xAgente));
    Campo(e, Tag(kAvulsa, "fone"), Variant(SomenteNumeros(a.fone)));
    Campo(e, Tag(kAvulsa, "UF"), Variant(a.UF));
    Campo(e, Tag(kAvulsa, "nDAR"), Variant(a.nDAR));
    Campo(e, Tag(kAvulsa, "dEmi"), Variant(a.dEmi));
    Campo(e, Tag(kAvulsa, "vDAR"), Variant(a.vDAR.ToDouble()));
    Campo(e, Tag(kAvulsa, "repEmi"), Variant(a.repEmi));
    Campo(e, Tag(kAvulsa, "dPag"), Variant(a.dPag));
    return no;
}

// Recipient -------------------------------------------------------------------------------------

TNFeXmlWriter::TNo TNFeXmlWriter::GerarDest()
{
    // Not const, because two fields are written back to the model on the way: xNome in
    // homologation and indIEDest before 3.10. Code that reads the model after this call sees the
    // changed values.
    TDest &dest = NFe.dest;
    const bool nfe = EhNFe();
    TNo no = CreateElement(QStringLiteral("dest"));
    TFisXmlNode &e = *no;
    const int cPais = dest.enderDest.cPais;
    // From 3.00 a foreign country is enough to choose idEstrangeiro, even an empty one. With an
    // empty idEstrangeiro, cPais 0 or 1058 leads to the CNPJ or CPF, while a cPais of 1600 writes
    // the empty idEstrangeiro. The two forms exclude each other.
    if (Desde(3.00) && (!dest.idEstrangeiro.isEmpty() || (cPais != 0 && cPais != 1058)))
        Campo(e, Tag(kDest, "idEstrangeiro"), Variant(dest.idEstrangeiro));
    else
        e.AttachChild(
            AddNodeCNPJCPF(QStringLiteral("E02"), QStringLiteral("E03"), dest.CNPJCPF, nfe));
    // Must come before the xNome row is written, so that the homologation text and not the real
    // name goes out.
    if (NFe.ide.tpAmb == TFisTipoAmbiente::taHomologacao)
        dest.xNome = kTextoHomologacao;
    Campo(e, Tag(kDest, "xNome"), Variant(dest.xNome), nfe ? req : opt);

    QString ufEscrita;
    // An NF-e gets the address in any case; other notes only when a street is given. The call also
    // fills ufEscrita, which the IE check further down reads, so it cannot move below it.
    if (nfe || !dest.enderDest.xLgr.isEmpty())
        e.AttachChild(GerarEnderDest(ufEscrita));

    // Before 3.10 the element does not exist, but the field is still set to indIEDest1 so that a
    // leftover indIEDest2 cannot suppress the IE in the next test.
    if (!Desde(3.10))
        dest.indIEDest = TindIEDest::indIEDest1;
    else
        Campo(e, Tag(kDest, "indIEDest"), Variant(IndIEDestToStr(dest.indIEDest)));

    // indIEDest2 drops the IE altogether. Otherwise an empty IE is skipped from 3.00 on, but still
    // sent to Campo before it: with layout 2.00 and no IE, the second part of the test holds
    // through !Desde(3.00).
    if (dest.indIEDest != TindIEDest::indIEDest2 && (!dest.IE.isEmpty() || !Desde(3.00))) {
        const TTag &tIE = Tag(kDest, "IE");
        // An IE made only of spaces is not empty, so it reaches the last branch; there model 65
        // writes nothing, while other models write what SomenteNumeros leaves of it.
        if (dest.IE.isEmpty())
            Campo(e, tIE, Variant(QString()));
        else if (dest.IE == u"ISENTO")
            Campo(e, tIE, Variant(dest.IE));
        else if (!dest.IE.trimmed().isEmpty() || NFe.ide.mod != 65)
            Campo(e, tIE, Variant(SomenteNumeros(dest.IE)));
        // Empty and ISENTO values have no number to verify. The UF used is the one written in
        // enderDest, after normalisation, not the one in the model.
        if (Opcoes().ConferirInscricoes && !dest.IE.isEmpty() && dest.IE != u"ISENTO" &&
            !VerificarIEDFe(dest.IE, ufEscrita))
            Alerta(tIE, QStringLiteral("Conteúdo inválido"));
    }

    const TTag &tISUF = Tag(kDest, "ISUF");
    Campo(e, tISUF, Variant(dest.ISUF));
    // The value is written first and then checked, so a bad ISUF still appears in the XML together
    // with its alert.
    if (Opcoes().ConferirInscricoes && !dest.ISUF.isEmpty() &&
        !VerificarInscricaoSUFRAMA(dest.ISUF))
        Alerta(tISUF, QStringLiteral("Conteúdo inválido"));
    Campo(e, Tag(kDest, "IM"), Variant(dest.IM));
    Campo(e, Tag(kDest, "email"), Variant(dest.email));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarEnderDest(QString &ufEscrita)
{
    const TEnderDest &end = NFe.dest.enderDest;
    int cMun = end.cMun;
    QString xMun = end.xMun;
    QString uf = end.UF;
    NormatizarMunicipio(cMun, xMun, uf, end.cPais, Opcoes().NormatizarMunicipios,
                        Opcoes().PathArquivoMunicipios);
    // Handed back right after normalisation, so GerarDest gets the UF that this element shows.
    ufEscrita = uf;
    TNo no = CreateElement(QStringLiteral("enderDest"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kEnderDest, "xLgr"), Variant(end.xLgr));
    Campo(e, Tag(kEnderDest, "nro"),
          Variant(FormatarNumeroEndereco(Opcoes().CompletarNumeroEndereco, end.nro)));
    Campo(e, Tag(kEnderDest, "xCpl"), Variant(end.xCpl));
    Campo(e, Tag(kEnderDest, "xBairro"), Variant(end.xBairro));
    Campo(e, Tag(kEnderDest, "cMun"), Variant(cMun));
    Campo(e, Tag(kEnderDest, "xMun"), Variant(xMun));
    Campo(e, Tag(kEnderDest, "UF"), Variant(uf));
    Campo(e, Tag(kEnderDest, "CEP"), Variant(end.CEP));
    Campo(e, Tag(kEnderDest, "cPais"), Variant(end.cPais));
    Campo(e, Tag(kEnderDest, "xPais"), Variant(end.xPais));
    Campo(e, Tag(kEnderDest, "fone"), Variant(SomenteNumeros(end.fone)));
    return no;
}

// Pick-up and delivery places: twin groups. retirada checks the resolved municipality and UF,
// entrega the model's.
template <typename TLocal>
TNFeXmlWriter::TNo TNFeXmlWriter::GerarLocal(const TLocal &local, const TTag (&tags)[14],
                                             const char *nome, const char *idCNPJ,
                                             const char *idCPF, bool verificaResolvidos)
{
    // The street decides whether the place exists; without it the name, document and remaining
    // fields are ignored.
    if (local.xLgr.trimmed().isEmpty())
        return nullptr;
        // The row of the group's own table (both tables have the same layout).
#define L(chave) tags[Indice(kRetirada, chave)]
    // Local copies again, which here also keeps the model's municipality and UF available for the
    // check that entrega asks for.
    int cMun = local.cMun;
    QString xMun = local.xMun;
    QString uf = local.UF;
    NormatizarMunicipio(cMun, xMun, uf, local.cPais, Opcoes().NormatizarMunicipios,
                        Opcoes().PathArquivoMunicipios);
    // The index is looked up in kRetirada but applied to the table received: \"UF\" is row 7,
    // which yields F09 or G09. The parameter type accepts only arrays of 14 rows, so adding a row
    // to the macro means changing that number too.
    TNo no = CreateElement(QString::fromLatin1(nome));
    TFisXmlNode &e = *no;
    e.AttachChild(AddNodeCNPJCPF(QString::fromLatin1(idCNPJ), QString::fromLatin1(idCPF),
                                 local.CNPJCPF, true, false));
    Campo(e, L("xNome"), Variant(local.xNome));
    Campo(e, L("xLgr"), Variant(local.xLgr));
    Campo(e, L("nro"),
          Variant(FormatarNumeroEndereco(Opcoes().CompletarNumeroEndereco, local.nro)));
    Campo(e, L("xCpl"), Variant(local.xCpl));
    Campo(e, L("xBairro"), Variant(local.xBairro));
    // The third argument is what goes into the XML and the fourth is what gets checked, so the two
    // can differ when normalisation changed the code.
    CampoVerificando(e, L("cMun"), Variant(cMun), Variant(verificaResolvidos ? cMun : local.cMun));
    Campo(e, L("xMun"), Variant(xMun));
    CampoVerificando(e, L("UF"), Variant(uf), Variant(verificaResolvidos ? uf : local.UF));
    Campo(e, L("CEP"), Variant(local.CEP));
    Campo(e, L("cPais"), Variant(local.cPais));
    Campo(e, L("xPais"), Variant(local.xPais));
    Campo(e, L("fone"), Variant(SomenteNumeros(local.fone)));
    Campo(e, L("email"), Variant(local.email));
    Campo(e, L("IE"), Variant(SomenteNumeros(local.IE)));
#undef L
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarRetirada()
{
    // F02 and F02a are the IDs of the CNPJ and CPF nodes, which the shared table does not cover.
    return GerarLocal(NFe.retirada, kRetirada, "retirada", "F02", "F02a", true);
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarEntrega()
{
    return GerarLocal(NFe.entrega, kEntrega, "entrega", "G02", "G02a", false);
}

void TNFeXmlWriter::GerarAutXML(TFisXmlNode &infNFe)
{
    // There is no enclosing group: each entry becomes its own autXML directly under infNFe,
    // holding just a CNPJ or a CPF.
    for (const auto &item : NFe.autXML) {
        TFisXmlNode *aut = infNFe.CreateChild(QStringLiteral("autXML"));
        aut->AttachChild(
            AddNodeCNPJCPF(QStringLiteral("G51"), QStringLiteral("G52"), item->CNPJCPF));
    }
    // Entries past the tenth are written as well; the alert only reports them.
    if (NFe.autXML.Count() > 10)
        AlertaOcorrencias(QStringLiteral("G50"), QStringLiteral("autXML"), 10);
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarAgropecuario()
{
    const Tagropecuario &agro = NFe.agropecuario;
    // defensivo and guiaTransito are alternatives and defensivo wins: one entry in its list is
    // enough for the guia to be left out, even if it is filled.
    if (agro.defensivo.Count() > 0) {
        TNo no = CreateElement(QStringLiteral("agropecuario"));
        GerarDefensivo(*no);
        return no;
    }
    const TguiaTransito &guia = agro.guiaTransito;
    // tpGuia is what marks the guia as present; with tpGuiaNenhum, and no defensivo, the whole
    // agropecuario group is omitted.
    if (guia.tpGuia == TtpGuia::tpGuiaNenhum)
        return nullptr;
    TNo no = CreateElement(QStringLiteral("agropecuario"));
    TFisXmlNode *g = no->CreateChild(QStringLiteral("guiaTransito"));
    Campo(*g, Tag(kGuiaTransito, "tpGuia"), Variant(TpGuiaToStr(guia.tpGuia)));
    Campo(*g, Tag(kGuiaTransito, "UFGuia"), Variant(guia.UFGuia));
    Campo(*g, Tag(kGuiaTransito, "serieGuia"), Variant(guia.serieGuia));
    Campo(*g, Tag(kGuiaTransito, "nGuia"), Variant(guia.nGuia));
    return no;
}

void TNFeXmlWriter::GerarDefensivo(TFisXmlNode &agropecuario)
{
    const TdefensivoCollection &lista = NFe.agropecuario.defensivo;
    // The caller has already made sure that the list is not empty, so the parent never ends up
    // without children.
    for (const auto &item : lista) {
        TFisXmlNode *d = agropecuario.CreateChild(QStringLiteral("defensivo"));
        Campo(*d, Tag(kDefensivo, "nReceituario"), Variant(item->nReceituario));
        Campo(*d, Tag(kDefensivo, "CPFRespTec"), Variant(item->CPFRespTec));
    }
    if (lista.Count() > 20)
        AlertaOcorrencias(QStringLiteral("ZF02"), QStringLiteral("defensivo"), 20);
}
