/*
 * Finds schema files for a CT-e and runs the validator over slices of its text. ValidarCTe leads:
 * if ValidaModalSeparado agrees, it cuts out the modal group with ExtrairModalCTe and checks it,
 * then uses ModeloValidacaoCTe to choose the service and root element for the document itself. A
 * failed step throws, so the document is not checked after its modal has failed. The modal group
 * is located by plain string search, so tags must appear exactly as written in the table below.
 */
#include "documents/cte/validacao/CTeValidacao.h"

#include "documents/core/FisDFe.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/cte/model/CTeClasses.h"

#include <QDir>
#include <QRegularExpression>

namespace fiscte {

namespace {

// One modal group: its tag without angle brackets and its schema. GrupoModal returns pointers to
// rows of the constant table, so they stay valid and are not to be freed.
struct TGrupoModal
{
    const char *tag;
    TSchemaCTe schema;
};

// The search order: "<rodo>" before "<rodoOS>" (neither is a prefix of the other with its ">").
constexpr TGrupoModal kGruposModais[] = {
    {"rodo", TSchemaCTe::schcteModalRodoviario},  {"rodoOS", TSchemaCTe::schcteModalRodoviarioOS},
    {"aereo", TSchemaCTe::schcteModalAereo},      {"aquav", TSchemaCTe::schcteModalAquaviario},
    {"duto", TSchemaCTe::schcteModalDutoviario},  {"ferrov", TSchemaCTe::schcteModalFerroviario},
    {"multimodal", TSchemaCTe::schcteMultiModal},
};

// The text between "<infModal" and "</infModal>" (both excluded), trimmed; empty without them.
QString ParteInfModal(const QString &xml)
{
    // The ">" is left out because the opening tag carries attributes. The result therefore begins
    // with the rest of that tag: <infModal versaoModal="4.00"><rodo>x</rodo></infModal> gives
    // versaoModal="4.00"><rodo>x</rodo>.
    static const QString abre = QStringLiteral("<infModal");
    static const QString fecha = QStringLiteral("</infModal>");
    const qsizetype i = xml.indexOf(abre);
    if (i < 0)
        return QString();
    // Searching from behind the opening tag keeps the length computed below from going negative.
    const qsizetype f = xml.indexOf(fecha, i + abre.size());
    if (f < 0)
        return QString();
    return xml.mid(i + abre.size(), f - i - abre.size()).trimmed();
}

// The table's order decides, not the position in the text, when more than one group is present.
// The tag must be bare: "<rodo>" matches, "<rodo " followed by an attribute does not. Returns null
// when no row matches.
const TGrupoModal *GrupoModal(const QString &parte)
{
    for (const TGrupoModal &g : kGruposModais)
        if (parte.contains(u'<' + QLatin1String(g.tag) + u'>'))
            return &g;
    return nullptr;
}

QString Versao00(double versao)
{
    // Two fixed decimals turn 4 into "4.00". QString::number ignores the user's locale, so the
    // separator stays a point in file names.
    return QString::number(versao, 'f', 2);
}

} // namespace

TSchemaCTe ObterSchemaModal(const QString &xml)
{
    const TGrupoModal *g = GrupoModal(ParteInfModal(xml));
    return g ? g->schema : TSchemaCTe::schErro;
}

QString ArquivoSchemaCTe(const QString &pastaSchemas, TSchemaCTe schema, double versao)
{
    if (versao == 0)
        return QString();
    QString pasta = pastaSchemas;
    // Both "/" and the platform's separator count as an ending, so a Windows folder that ends in a
    // backslash gets no second delimiter. An empty folder stays empty and gives a bare file name;
    // "schemas" with version 4 gives "schemas/", the schema's name and "_v4.00.xsd".
    if (!pasta.isEmpty() && !pasta.endsWith(u'/') && !pasta.endsWith(QDir::separator()))
        pasta += u'/';
    return pasta + ConverteSchemaCTeParaStr(schema) + QStringLiteral("_v") + Versao00(versao) +
           QStringLiteral(".xsd");
}

QString ObterArquivoSchemaModal(const QString &pastaSchemas, const QString &xml, double versao)
{
    return ArquivoSchemaCTe(pastaSchemas, ObterSchemaModal(xml), versao);
}

QString ObterArquivoSchemaCTe(TFisDFe &componente, TServicoWebCTe servico, double versao)
{
    const TSchemaCTe schema = ConverteServicoCTeParaSchema(servico);
    if (schema == TSchemaCTe::schErro)
        return QString();
    // The locator reports through this variable, which starts empty.
    QString arquivo;
    componente.LocalizarSchema(ConverteSchemaCTeParaStr(schema), versao, arquivo);
    return arquivo;
}

QString ExtrairModalCTe(const QString &xml)
{
    // A declaration of the CT-e namespace inside the modal part goes, whatever its case: the
    // group is rebuilt with its own.
    static const QRegularExpression ns(QStringLiteral("\\s+xmlns\\s*=\\s*([\"'])") +
                                           QRegularExpression::escape(NamespaceCTe()) +
                                           QStringLiteral("\\1"),
                                       QRegularExpression::CaseInsensitiveOption);
    QString parte = ParteInfModal(xml);
    // This must come before GrupoModal, which knows only bare tags: a group that declares the CT-e
    // namespace is reduced to "<rodo>" here. The back-reference in the pattern requires the same
    // quote on both sides, and declarations of other namespaces stay.
    parte.remove(ns);
    const TGrupoModal *g = GrupoModal(parte);
    if (!g)
        return QString();
    const QString tag = QLatin1String(g->tag);
    const QString abre = u'<' + tag + u'>';
    // GrupoModal has just found this tag in the same text, so indexOf cannot fail and i is the
    // first character of the content.
    const qsizetype i = parte.indexOf(abre) + abre.size();
    const qsizetype f = parte.indexOf(QStringLiteral("</") + tag + u'>', i);
    if (f < 0)
        return QString();
    // Cut from the document, the group loses the namespace it inherited from the root. Declaring
    // it on the new root puts the content back in the namespace the schema describes.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>") + u'<' + tag +
           QStringLiteral(" xmlns=\"") + NamespaceCTe() + QStringLiteral("\">") +
           parte.mid(i, f - i).trimmed() + QStringLiteral("</") + tag + u'>';
}

TModeloCTe ModeloValidacaoCTe(const TCTe &cte)
{
    // Tested before mod, because a simplified CT-e can carry model 57 and would otherwise end up
    // in the default branch as an ordinary one.
    if (cte.ide.tpCTe == TtpCTe::ctCTeSimp || cte.ide.tpCTe == TtpCTe::ctSubstCTeSimp)
        return TModeloCTe::moCTeSimp;
    switch (cte.ide.mod) {
    case 64:
        return TModeloCTe::moGTVe;
    case 67:
        return TModeloCTe::moCTeOS;
    default:
        return TModeloCTe::moCTe;
    }
}

bool ValidaModalSeparado(const TCTe &cte)
{
    switch (cte.ide.tpCTe) {
    case TtpCTe::ctNormal:
    case TtpCTe::ctSubstituto:
    case TtpCTe::ctCTeSimp:
    case TtpCTe::ctSubstCTeSimp:
        break;
    default:
        return false;
    }
    // Reached only by the four types listed above. Model 57 needs nothing more, model 67 must also
    // meet both road conditions, and any other model, 64 included, gives false.
    return cte.ide.mod == 57 || (cte.ide.mod == 67 && cte.ide.modal == TModal::mdRodoviario &&
                                 cte.ide.tpServ != TtpServ::svTranspValores);
}

void ValidarCTe(TFisDFe &componente, const TCTe &cte, const QString &texto, const QString &alertas,
                TMensagensValidacaoCTe &mensagens)
{
    mensagens = {};
    const double versao = cte.infCte.versao;
    // Never returns: each call ends in the throw, so the code after a check can rely on it having
    // passed. Both message forms are filled before the throw, which lets the caller read the
    // complete one even when the exception carries the short one.
    auto falha = [&](const char *titulo, const QString &erro) {
        mensagens.Mensagem =
            QString::fromUtf8(titulo) + QString::number(cte.ide.nCT) + u'\n' + alertas;
        mensagens.MensagemCompleta = mensagens.Mensagem + u'\n' + erro;
        throw EFisCTeException(componente.Configuracoes().GeralConf().ExibirErroSchema
                                   ? mensagens.MensagemCompleta
                                   : mensagens.Mensagem);
    };

    QString erro;
    if (ValidaModalSeparado(cte)) {
        const QString modal = ExtrairModalCTe(texto);
        if (modal.isEmpty())
            falha("Falha na validação do Modal do Conhecimento: ",
                  QStringLiteral("Grupo do modal não encontrado no XML"));
        // The whole text is passed, not the extracted modal: the schema is looked up inside
        // infModal, and the rebuilt group no longer has that element around it.
        const QString arquivo = ObterArquivoSchemaModal(
            componente.Configuracoes().ArquivosConf().PathSchemas(), texto, versao);
        if (!componente.SSL().ValidarSchemaXml(modal, arquivo, erro))
            falha("Falha na validação do Modal do Conhecimento: ", erro);
    }

    // This starting value is the one an ordinary CT-e keeps; the other kinds replace it in the
    // switch.
    TServicoWebCTe servico = TServicoWebCTe::swRecepcao;
    const TModeloCTe modelo = ModeloValidacaoCTe(cte);
    switch (modelo) {
    case TModeloCTe::moGTVe:
        servico = TServicoWebCTe::swRecepcaoGTVe;
        break;
    case TModeloCTe::moCTeOS:
        servico = TServicoWebCTe::swRecepcaoOS;
        break;
    case TModeloCTe::moCTeSimp:
        servico = TServicoWebCTe::swRecepcaoSimp;
        break;
    case TModeloCTe::moCTe:
        break;
    }
    const QString raiz = ConverteModeloCTeParaPrefixo(modelo);
    // Only the root element's slice is validated, so text around it in texto does not reach the
    // validator. The root's name depends on the kind chosen above, and a text with a different
    // root ends in the failure below.
    const QString documento = ExtrairGrupoComNamespace(texto, raiz, NamespaceCTe());
    if (documento.isEmpty())
        falha("Falha na validação dos dados do Conhecimento: ",
              raiz + QStringLiteral(" não encontrada no XML"));
    if (!componente.SSL().ValidarSchemaXml(
            documento, ObterArquivoSchemaCTe(componente, servico, versao), erro))
        falha("Falha na validação dos dados do Conhecimento: ", erro);
}

} // namespace fiscte
