#include "documents/core/FisGerador.h"

#include "documents/core/FormatacaoCampoXml.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QStringDecoder>
#include <cmath>

// Generator --------------------------------------------------------------------------------------

void TGerador::AdicionarAlerta(const QString &id, const QString &tag, const QString &descricao,
                               const QString &mensagem)
{
    QString alerta = Opcoes.FormatoAlerta;
    alerta.replace(QStringLiteral("%TAGNIVEL%"), CaminhoNivel);
    alerta.replace(QStringLiteral("%TAG%"), tag);
    alerta.replace(QStringLiteral("%ID%"), id);
    alerta.replace(QStringLiteral("%MSG%"), mensagem);
    alerta.replace(QStringLiteral("%DESCRICAO%"), descricao.trimmed());
    if (!mensagem.trimmed().isEmpty())
        ListaDeAlertas << alerta;
}

bool TGerador::SemRecuo(const QString &texto) const
{
    for (const QString &prefixo : TagsSemRecuo.split(u'|', Qt::SkipEmptyParts)) {
        if (texto.startsWith(prefixo))
            return true;
    }
    return false;
}

QString TGerador::Recuo() const
{
    return QString(qMax(0, Opcoes.TamanhoIdentacao * Opcoes.NivelAtual), u' ');
}

void TGerador::EscreverGrupo(const QString &tag, const QString &id, bool mudaNivel)
{
    const bool fechamento = tag.startsWith(u'/');
    const QString texto = fechamento ? u'/' + Prefixo + tag.mid(1) : Prefixo + tag;

    SelecionarLinhasTXT(id);
    if (!LayoutArquivoTXT.isEmpty() &&
        (texto.contains(QStringLiteral("=\"")) || texto.contains(QStringLiteral("= \"")))) {
        const qsizetype branco = texto.indexOf(u' ');
        const qsizetype igual = texto.indexOf(u'=', branco + 1);
        const qsizetype aspas1 = texto.indexOf(u'"');
        const qsizetype aspas2 = texto.indexOf(u'"', aspas1 + 1);
        if (branco >= 0 && igual > branco && aspas2 > aspas1)
            PreencherCampoTXT(texto.mid(branco + 1, igual - branco - 1),
                              texto.mid(aspas1 + 1, aspas2 - aspas1 - 1));
    }

    if (!fechamento) {
        CaminhoNivel += u'<' + texto + u'>';
    } else if (texto.mid(1, 3) == QLatin1StringView("det")) {
        const qsizetype det = CaminhoNivel.indexOf(QStringLiteral("<det"));
        if (det >= 0)
            CaminhoNivel.truncate(det);
    } else {
        const qsizetype p = CaminhoNivel.indexOf(u'<' + texto.mid(1) + u'>');
        if (p >= 0)
            CaminhoNivel.remove(p, texto.size() + 1);
    }

    if (mudaNivel && fechamento)
        --Opcoes.NivelAtual;
    if (SemRecuo(texto))
        --Opcoes.NivelAtual;
    if (Opcoes.IdentarXML)
        ArquivoFormatoXML += Recuo() + u'<' + texto + QStringLiteral(">\r\n");
    else
        ArquivoFormatoXML += u'<' + texto + u'>';
    if (mudaNivel && !fechamento)
        ++Opcoes.NivelAtual;
}

namespace {
// An attribute text 'nome="valor"' with its value escaped.
QString EscapaAtributo(const QString &atributo)
{
    const qsizetype inicio = atributo.indexOf(u'"');
    const qsizetype fim = atributo.lastIndexOf(u'"');
    if (inicio < 0 || fim <= inicio)
        return atributo;
    return atributo.left(inicio + 1) + EscapaTextoXml(atributo.mid(inicio + 1, fim - inicio - 1)) +
           atributo.mid(fim);
}
} // namespace

void TGerador::EscreverCampo(TTipoCampoXml tipo, const QString &idBruto, const QString &tagBruta,
                             int min, int max, int ocorrencia, const Variant &valor,
                             const QString &descricao, bool filtrarTexto,
                             const QString &atributoBruto)
{
    if (ocorrencia < 0)
        return;
    const QString id = idBruto.trimmed();
    const QString atributo = atributoBruto.trimmed();
    const QString tag = Prefixo + tagBruta.trimmed();

    const TCampoXmlFormatado campo = FormataCampoXml(tipo, valor, ocorrencia, min, max,
                                                     Opcoes.DecimalChar, Opcoes.SuprimirDecimais);
    if (tipo == TTipoCampoXml::ctDigitos && campo.digitosInvalidos)
        AdicionarAlerta(id, tag, descricao, QStringLiteral("Conteúdo inválido"));
    AdicionarAlerta(id, tag, descricao, MensagemCampoXml(campo, valor, ocorrencia, min, max, true));
    if (Opcoes.SomenteValidar)
        return;

    PreencherCampoTXT(tag, campo.vazio ? QString() : campo.texto);

    const QString attr = atributo.isEmpty() ? QString() : u' ' + EscapaAtributo(atributo);
    const QString fimLinha = Opcoes.IdentarXML ? QStringLiteral("\r\n") : QString();
    const QString recuo = Opcoes.IdentarXML ? Recuo() : QString();
    if (campo.vazio) {
        if (ocorrencia != 1)
            return;
        const QString a = Opcoes.IdentarXML ? QString() : attr;
        ArquivoFormatoXML += recuo +
                             (Opcoes.TagVaziaNoFormatoResumido
                                  ? u'<' + tag + a + QStringLiteral("/>")
                                  : u'<' + tag + a + QStringLiteral("></") + tag + u'>') +
                             fimLinha;
        return;
    }
    // Markup characters are always escaped; the rest of the filter only on request.
    const QString texto =
        filtrarTexto ? FiltraTextoXml(campo.texto, Opcoes.RetirarEspacos, Opcoes.RetirarAcentos,
                                      true, true, Opcoes.QuebraLinha)
                     : EscapaTextoXml(campo.texto);
    ArquivoFormatoXML +=
        recuo + u'<' + tag + attr + u'>' + texto + QStringLiteral("</") + tag + u'>' + fimLinha;
}

void TGerador::SelecionarLinhasTXT(const QString &id)
{
    IDNivel = id.toUpper();
    if (LayoutArquivoTXT.isEmpty() || id.isEmpty())
        return;
    const QString marca = u'<' + IDNivel + u'>';
    for (const QString &linha : LayoutArquivoTXT) {
        if (linha.toUpper().contains(marca))
            ArquivoFormatoTXT += linha + u'\r';
    }
}

void TGerador::PreencherCampoTXT(const QString &nome, const QString &valor)
{
    if (LayoutArquivoTXT.isEmpty())
        return;
    const QChar trema(0x00A8);
    const QString marcaNivel = u'<' + IDNivel + u'>';
    const QString campo = u'|' + nome.trimmed().toUpper() + trema;
    QStringList linhas = ArquivoFormatoTXT.split(u'\r');
    for (QString &linha : linhas) {
        if (linha.contains(marcaNivel) && linha.toUpper().contains(campo)) {
            const qsizetype p = linha.indexOf(campo);
            if (p >= 0)
                linha.replace(p, campo.size(), u'|' + valor);
        }
    }
    ArquivoFormatoTXT = linhas.join(u'\r');
}

// Reader -----------------------------------------------------------------------------------------

TLeitor::TLeitor()
{
    for (int i = 0; i <= 10; ++i)
        Niveis << QString();
}

bool TLeitor::CarregarArquivo(const QString &nomeArquivo)
{
    QFile arquivo(nomeArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2")
                              .arg(nomeArquivo, arquivo.errorString()));
    const QByteArray bytes = arquivo.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8.decode(bytes);
    if (utf8.hasError())
        texto = FromWindows1252(bytes);
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(u'\r', u'\n');
    QStringList linhas = texto.split(u'\n');
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    Arquivo = linhas.join(QStringLiteral("\r\n"));
    return true;
}

QString TLeitor::ExtrairGrupo(int nivel, const QString &tagBruta, const QString &tagFimBruta,
                              int ocorrencia)
{
    if (nivel < 1 || nivel > 10)
        throw Exception(QStringLiteral("Índice de lista fora dos limites (%1)").arg(nivel));
    Niveis[0] = Arquivo;
    const QString tag = tagBruta.trimmed();
    const QString tagFim = tagFimBruta.trimmed().isEmpty() ? tag : tagFimBruta.trimmed();
    const QString texto = Niveis[nivel - 1];
    Grupo.clear();
    const QString fecha = QStringLiteral("</") + tagFim + u'>';
    const QString fechaPrefixo = QStringLiteral("</") + tagFim + u':';

    // Skip ocorrencia-1 groups, each up to the end of its "</tagFim>". Positions, never copies;
    // a walk over the occurrences of the same text goes on from where the previous call stopped,
    // so reading every group of a reply is one pass over it.
    TSalto &salto = saltos_[nivel - 1];
    qsizetype de = 0;
    int pulados = 0;
    if (salto.texto.constData() == texto.constData() && salto.texto.size() == texto.size() &&
        salto.tagFim == tagFim && salto.pulados <= ocorrencia - 1) {
        de = salto.posicao;
        pulados = salto.pulados;
    }
    for (; pulados < ocorrencia - 1 && de >= 0; ++pulados) {
        const qsizetype p = texto.indexOf(fecha, de);
        de = p >= 0 ? p + fecha.size() : -1;
    }
    salto = TSalto{texto, tagFim, pulados, de};
    if (de < 0)
        return QString();

    // The working text: from there to the end of the first closing tag.
    QStringView trabalho = QStringView(texto).sliced(de);
    auto fechamento = [&](QStringView em, qsizetype &tamanho) {
        qsizetype p = em.indexOf(fecha);
        tamanho = fecha.size();
        if (p < 0) {
            p = em.indexOf(fechaPrefixo);
            if (p >= 0) {
                const qsizetype fim = em.indexOf(u'>', p);
                tamanho = fim >= 0 ? fim - p + 1 : fechaPrefixo.size();
            }
        }
        return p;
    };
    qsizetype tamanhoFecha = 0;
    const qsizetype p = fechamento(trabalho, tamanhoFecha);
    if (p >= 0)
        trabalho.truncate(p + tamanhoFecha);

    qsizetype inicio = trabalho.indexOf(QString(u'<' + tag + u'>'));
    if (inicio < 0)
        inicio = trabalho.indexOf(QString(u'<' + tag + u' '));
    if (inicio < 0)
        inicio = trabalho.indexOf(QString(u'<' + tag + u':'));
    if (inicio < 0)
        return QString();
    QStringView grupo = trabalho.sliced(inicio);
    const qsizetype f = fechamento(grupo, tamanhoFecha);
    if (f >= 0)
        grupo.truncate(f + tamanhoFecha);
    while (!grupo.isEmpty() && grupo.back().isSpace())
        grupo.chop(1);
    Niveis[nivel] = grupo.toString();
    Grupo = Niveis[nivel];
    return Grupo;
}

namespace {

int Digitos(const QString &s, int posicao, int tamanho)
{
    return StrToInt(s.mid(posicao - 1, tamanho));
}

QDateTime DataHora(int ano, int mes, int dia, int h = 0, int m = 0, int s = 0)
{
    return MakeDateTime(EncodeDate(ano, mes, dia), EncodeTime(h, m, s));
}

QString DecodificaAtributo(const QString &valor)
{
    static const QString inicioCData = QStringLiteral("<![CDATA[");
    if (valor.contains(inicioCData)) {
        QString r = valor;
        r.remove(inicioCData);
        r.remove(QStringLiteral("]]>"));
        return r.trimmed();
    }
    return DecodificaEntidadesXml(valor).trimmed();
}

} // namespace

Variant TLeitor::LerCampo(TTipoCampoXml tipo, const QString &tagBruta, const QString &tagParada)
{
    // Tags are found without regard to case, in the group itself (no upper-case copy of it per
    // field: a group may be a whole reply).
    const QString tag = tagBruta.trimmed();
    const QStringView grupo(Grupo);
    const QString abre = u'<' + tag + u'>';
    const QString fecha = QStringLiteral("</") + tag + u'>';
    const qsizetype inicio = grupo.indexOf(abre, 0, Qt::CaseInsensitive);
    qsizetype verificacao = grupo.indexOf(fecha, 0, Qt::CaseInsensitive);
    if (!tagParada.trimmed().isEmpty()) {
        verificacao =
            grupo.indexOf(QString(u'<' + tagParada.trimmed() + u'>'), 0, Qt::CaseInsensitive);
        if (verificacao < 0)
            verificacao = inicio;
    }
    QString conteudo;
    if (verificacao >= inicio && verificacao >= 0) {
        const qsizetype fim = grupo.indexOf(fecha, qMax<qsizetype>(inicio, 0), Qt::CaseInsensitive);
        if (fim >= 0) {
            qsizetype de = -1;
            if (inicio >= 0) {
                de = inicio + abre.size();
            } else {
                const qsizetype gt = grupo.lastIndexOf(u'>', fim - 1);
                de = gt >= 0 ? gt + 1 : -1;
            }
            if (de >= 0 && de <= fim)
                conteudo = grupo.sliced(de, fim - de).trimmed().toString();
        }
    }

    const QDateTime zero = FloatToDateTime(0);
    const int casas = CasasDecimais(tipo);
    if (casas > 0) {
        if (FloatIsIntString) {
            QString d = conteudo;
            if (d.size() < casas)
                d = QString(casas - d.size(), u'0') + d;
            return Variant(double(StrToInt64(d)) / std::pow(10.0, casas));
        }
        return Variant(TextoParaDecimalXml(conteudo));
    }
    auto soDigitos = [](const QString &s) {
        QString r;
        for (QChar c : s) {
            if (c >= u'0' && c <= u'9')
                r += c;
        }
        return r;
    };
    switch (tipo) {
    case TTipoCampoXml::ctTexto:
        return Variant(DecodificaEntidadesXml(conteudo));
    case TTipoCampoXml::ctDigitos:
    case TTipoCampoXml::ctTextoLiteral:
    case TTipoCampoXml::ctNumeroComZeros:
        return Variant(conteudo);
    case TTipoCampoXml::ctInteiro:
        return Variant(int(StrToInt64Def(soDigitos(conteudo), 0)));
    case TTipoCampoXml::ctInteiro64:
        return Variant(StrToInt64Def(soDigitos(conteudo), 0));
    case TTipoCampoXml::ctLogico:
    case TTipoCampoXml::ctLogicoTexto:
        return Variant(conteudo.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0);
    default:
        break;
    }
    if (conteudo.isEmpty())
        return Variant(zero);
    const QString c = conteudo;
    switch (tipo) {
    case TTipoCampoXml::ctData:
        return Variant(DataHora(Digitos(c, 1, 4), Digitos(c, 6, 2), Digitos(c, 9, 2)));
    case TTipoCampoXml::ctDataHora: {
        auto segundos = [&c](int pos) { return StrToIntDef(c.mid(pos - 1, 2), 0); };
        if (c.contains(u'/')) {
            const bool separador = c.size() >= 11 && (c.at(10) == u'T' || c.at(10) == u' ');
            const int ph = separador ? 12 : 11;
            return Variant(DataHora(Digitos(c, 7, 4), Digitos(c, 4, 2), Digitos(c, 1, 2),
                                    c.size() >= ph ? Digitos(c, ph, 2) : 0,
                                    c.size() >= ph + 3 ? Digitos(c, ph + 3, 2) : 0,
                                    segundos(ph + 6)));
        }
        return Variant(DataHora(Digitos(c, 1, 4), Digitos(c, 6, 2), Digitos(c, 9, 2),
                                c.size() >= 12 ? Digitos(c, 12, 2) : 0,
                                c.size() >= 15 ? Digitos(c, 15, 2) : 0, segundos(18)));
    }
    case TTipoCampoXml::ctHora:
        return Variant(MakeDateTime(zero.date(), EncodeTime(Digitos(c, 1, 2), Digitos(c, 4, 2),
                                                            StrToIntDef(c.mid(6, 2), 0))));
    case TTipoCampoXml::ctHoraCompacta:
        return Variant(MakeDateTime(zero.date(), EncodeTime(Digitos(c, 1, 2), Digitos(c, 3, 2),
                                                            StrToIntDef(c.mid(4, 2), 0))));
    case TTipoCampoXml::ctDataCompacta:
        return Variant(DataHora(Digitos(c, 1, 4), Digitos(c, 5, 2), Digitos(c, 7, 2)));
    case TTipoCampoXml::ctDataBarras:
        return Variant(DataHora(Digitos(c, 7, 4), Digitos(c, 4, 2), Digitos(c, 1, 2)));
    case TTipoCampoXml::ctDataHoraCompacta:
        return Variant(DataHora(Digitos(c, 1, 4), Digitos(c, 5, 2), Digitos(c, 7, 2),
                                Digitos(c, 9, 2), Digitos(c, 11, 2), StrToIntDef(c.mid(12, 2), 0)));
    case TTipoCampoXml::ctDataMesDiaAno:
        return Variant(DataHora(Digitos(c, 7, 4), Digitos(c, 1, 2), Digitos(c, 4, 2)));
    case TTipoCampoXml::ctDataDiaMesAno:
        return Variant(DataHora(Digitos(c, 5, 4), Digitos(c, 3, 2), Digitos(c, 1, 2)));
    default:
        break;
    }
    throw Exception(
        QStringLiteral("Tag <%1> com conteúdo inválido. %2").arg(tagBruta.trimmed(), c));
}

Variant TLeitor::LerAtributo(const QString &nomeBruto, const QString &tagBruta)
{
    const QString nome = nomeBruto.trimmed();
    if (nome.isEmpty())
        return Variant(QString());
    const QString tag = tagBruta.trimmed();
    QString procura = nome.endsWith(u'=') ? nome : nome + u'=';
    auto busca = [&](qsizetype de) {
        qsizetype p = Grupo.indexOf(procura, de);
        if (p < 0 && !nome.endsWith(u'=')) {
            const qsizetype q = Grupo.indexOf(nome + u' ', de);
            if (q >= 0) {
                procura = nome + u' ';
                p = q;
            }
        }
        return p;
    };
    qsizetype p = busca(0);
    const qsizetype posTag = tag.isEmpty() ? -1 : Grupo.indexOf(tag);
    if (posTag >= 0 && (p < 0 || p < posTag)) {
        procura = nome.endsWith(u'=') ? nome : nome + u'=';
        p = busca(posTag);
    }
    if (p < 0)
        return Variant(QString());
    // The rest is looked at in place (the group may be a whole reply): the quote is the first
    // double quote or apostrophe.
    const QStringView resto =
        QStringView(Grupo).sliced(p + (nome.endsWith(u'=') ? nome.size() - 1 : nome.size()));
    qsizetype abre = 0;
    while (abre < resto.size() && resto[abre] != u'"' && resto[abre] != u'\'')
        ++abre;
    if (abre >= resto.size())
        return Variant(QString());
    const qsizetype fecha = resto.indexOf(resto[abre], abre + 1);
    if (fecha < 0)
        return Variant(QString());
    return Variant(DecodificaAtributo(resto.sliced(abre + 1, fecha - abre - 1).toString()));
}
