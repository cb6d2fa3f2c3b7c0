#include "documents/core/FisGerador.h"

#include "documents/core/FormatacaoCampoXml.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QStringDecoder>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <cstring>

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

namespace {

// A tag text made of parts ("</", a name, ">"), compared where it may stand without being
// built: the reader looks for a few per field.
struct TTag
{
    TTag(QStringView antes, QStringView nome, QStringView depois)
        : Partes{antes, nome, depois}, Tamanho(antes.size() + nome.size() + depois.size())
    {
        // Its second character: where a "<" stands, most candidates differ there at once.
        qsizetype i = 1;
        for (const QStringView parte : Partes) {
            if (i < parte.size()) {
                Segundo = parte[i].unicode();
                break;
            }
            i -= parte.size();
        }
    }
    QStringView Partes[3];
    qsizetype Tamanho;
    char16_t Segundo = 0; // none when the text has one character
};

// Two characters compared to the letter, or (semCaixa) without regard to case as the reader's
// upper-case comparison did: ASCII letters folded, other characters by their case folding.
inline bool Iguais(char16_t x, char16_t y, bool semCaixa)
{
    if (x == y)
        return true;
    if (!semCaixa)
        return false;
    if (x < 128 && y < 128) {
        const char16_t minuscula = x | 0x20;
        return minuscula == (y | 0x20) && minuscula >= u'a' && minuscula <= u'z';
    }
    return QChar::toCaseFolded(x) == QChar::toCaseFolded(y);
}

// Whether tag stands at position p of t (the caller made sure it fits).
inline bool EstaEm(const char16_t *t, qsizetype p, const TTag &tag, bool semCaixa)
{
    if (tag.Tamanho > 1 && !Iguais(t[p + 1], tag.Segundo, semCaixa))
        return false;
    for (const QStringView parte : tag.Partes) {
        const char16_t *a = parte.utf16();
        for (qsizetype i = 0; i < parte.size(); ++i, ++p) {
            if (!Iguais(t[p], a[i], semCaixa))
                return false;
        }
    }
    return true;
}

// The first position of tag (every tag the reader looks for begins with "<") in texto within
// [de, ate), among the positions of "<" in indice; -1 when it is not there.
qsizetype Posicao(QStringView texto, const std::vector<qsizetype> &indice, const TTag &tag,
                  qsizetype de, qsizetype ate, bool semCaixa)
{
    const qsizetype n = tag.Tamanho;
    for (auto it = std::lower_bound(indice.begin(), indice.end(), de);
         it != indice.end() && *it + n <= ate; ++it) {
        if (EstaEm(texto.utf16(), *it, tag, semCaixa))
            return *it;
    }
    return -1;
}

// The next position at or after de of the character c (below 256) in t[0..n), or -1. The bytes
// are searched with memchr (the C library's vectorised search) and each hit is checked as a
// character, so a byte of another character is passed over whatever the byte order.
qsizetype ProximoCaractere(const char16_t *t, qsizetype n, qsizetype de, char16_t c)
{
    if (de < 0 || de >= n)
        return -1;
    const char *base = reinterpret_cast<const char *>(t);
    const char *b = base + 2 * de;
    const char *fim = base + 2 * n;
    while (b < fim) {
        const auto *achado = static_cast<const char *>(std::memchr(b, c, size_t(fim - b)));
        if (achado == nullptr)
            return -1;
        const qsizetype indice = (achado - base) / 2;
        if (t[indice] == c)
            return indice;
        b = achado + 1;
    }
    return -1;
}

} // namespace

const std::vector<qsizetype> &TLeitor::Indice(const QString &texto, int vaga)
{
    // A level's text keeps its own place; a group read with LerCampo is usually the text of the
    // level it was extracted to, else it takes the last place.
    auto mesmo = [&texto](const TIndice &i) {
        return i.Texto.constData() == texto.constData() && i.Texto.size() == texto.size();
    };
    if (vaga < 0) {
        for (const TIndice &i : indices_) {
            if (mesmo(i))
                return i.Posicoes;
        }
        vaga = int(indices_.size()) - 1;
    }
    TIndice &indice = indices_[vaga];
    if (!mesmo(indice)) {
        indice.Texto = texto;
        indice.Posicoes.clear();
        const char16_t *t = QStringView(texto).utf16();
        for (qsizetype q = ProximoCaractere(t, texto.size(), 0, u'<'); q >= 0;
             q = ProximoCaractere(t, texto.size(), q + 1, u'<'))
            indice.Posicoes.push_back(q);
    }
    return indice.Posicoes;
}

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
    const TTag fecha(u"</", tagFim, u">");
    const TTag fechaPrefixo(u"</", tagFim, u":");
    const TTag abre(u"<", tag, u"");
    const std::vector<qsizetype> &indice = Indice(texto, nivel - 1);
    const QStringView t(texto);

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
        const qsizetype p = Posicao(t, indice, fecha, de, t.size(), false);
        de = p >= 0 ? p + fecha.Tamanho : -1;
    }
    if (de < 0) {
        salto = TSalto{texto, tagFim, pulados, -1};
        return QString();
    }

    // The working text: from there to the end of the first closing tag ("</tagFim>", else the
    // first "</tagFim:…>"). The group ends there too: no opening tag stands inside a closing one.
    qsizetype p = Posicao(t, indice, fecha, de, t.size(), false);
    // The next occurrence's skip starts after this group (past the end when no "</tagFim>").
    salto = TSalto{texto, tagFim, pulados + 1, p >= 0 ? p + fecha.Tamanho : -1};
    qsizetype fimTrabalho = t.size();
    if (p >= 0) {
        fimTrabalho = p + fecha.Tamanho;
    } else {
        p = Posicao(t, indice, fechaPrefixo, de, t.size(), false);
        if (p >= 0) {
            const qsizetype fim = t.indexOf(u'>', p);
            fimTrabalho = p + (fim >= 0 ? fim - p + 1 : fechaPrefixo.Tamanho);
        }
    }

    // The opening tag: the first "<tag>", else the first "<tag ", else the first "<tag:", in one
    // pass.
    qsizetype inicio = -1;
    qsizetype comEspaco = -1;
    qsizetype comPrefixo = -1;
    for (qsizetype q = Posicao(t, indice, abre, de, fimTrabalho, false); q >= 0 && inicio < 0;
         q = Posicao(t, indice, abre, q + 1, fimTrabalho, false)) {
        const qsizetype depois = q + abre.Tamanho;
        const QChar c = depois < fimTrabalho ? t[depois] : QChar();
        if (c == u'>')
            inicio = q;
        else if (c == u' ' && comEspaco < 0)
            comEspaco = q;
        else if (c == u':' && comPrefixo < 0)
            comPrefixo = q;
    }
    if (inicio < 0)
        inicio = comEspaco >= 0 ? comEspaco : comPrefixo;
    if (inicio < 0)
        return QString();
    QStringView grupo = t.sliced(inicio, fimTrabalho - inicio);
    while (!grupo.isEmpty() && grupo.back().isSpace())
        grupo.chop(1);
    Niveis[nivel] = grupo.toString();
    Grupo = Niveis[nivel];
    return Grupo;
}

namespace {

int Digitos(const QString &s, int posicao, int tamanho)
{
    // Plain digits are read in place; anything else goes through StrToInt, whose conversion
    // error the callers let through.
    const QStringView parte = QStringView(s).mid(posicao - 1, tamanho);
    int valor = 0;
    bool digitos = !parte.isEmpty() && parte.size() <= 9;
    for (qsizetype i = 0; digitos && i < parte.size(); ++i) {
        const char16_t c = parte[i].unicode();
        digitos = c >= u'0' && c <= u'9';
        valor = valor * 10 + (c - u'0');
    }
    return digitos ? valor : StrToInt(parte.toString());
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
    const TTag abre(u"<", tag, u">");
    const TTag fecha(u"</", tag, u">");
    const std::vector<qsizetype> &indice = Indice(Grupo, -1);
    const char16_t *t = grupo.utf16();
    // The first opening and the first closing tag, in one pass over the "<" of the group: it
    // stops at the closing tag once the opening one was found (else it looks on for it).
    qsizetype inicio = -1;
    qsizetype primeiroFecha = -1;
    for (const qsizetype q : indice) {
        if (inicio < 0 && q + abre.Tamanho <= grupo.size() && EstaEm(t, q, abre, true))
            inicio = q;
        else if (primeiroFecha < 0 && q + fecha.Tamanho <= grupo.size() &&
                 EstaEm(t, q, fecha, true))
            primeiroFecha = q;
        if (inicio >= 0 && primeiroFecha >= 0)
            break;
    }
    qsizetype verificacao = primeiroFecha;
    if (!tagParada.trimmed().isEmpty()) {
        const QString parada = tagParada.trimmed();
        verificacao = Posicao(grupo, indice, TTag(u"<", parada, u">"), 0, grupo.size(), true);
        if (verificacao < 0)
            verificacao = inicio;
    }
    QString conteudo;
    if (verificacao >= inicio && verificacao >= 0) {
        // The first closing tag at or after the start (the first one of all when it lies there).
        const qsizetype desde = qMax<qsizetype>(inicio, 0);
        const qsizetype fim = primeiroFecha >= desde
                                  ? primeiroFecha
                                  : Posicao(grupo, indice, fecha, desde, grupo.size(), true);
        if (fim >= 0) {
            qsizetype de = -1;
            if (inicio >= 0) {
                de = inicio + abre.Tamanho;
            } else {
                const qsizetype gt = grupo.lastIndexOf(u'>', fim - 1);
                de = gt >= 0 ? gt + 1 : -1;
            }
            if (de >= 0 && de <= fim)
                conteudo = grupo.sliced(de, fim - de).trimmed().toString();
        }
    }

    static const QDateTime zero = FloatToDateTime(0);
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
