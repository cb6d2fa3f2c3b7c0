#include "LeitoresConfronto.h"

#include "BancoConfronto.h"
#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

const QString SemPeriodo = QStringLiteral("Periodo Não Encontrado.");
const QString Cancelada = QStringLiteral("***CANCELADA***");

// Digits 0-9 only (QChar::isDigit takes other scripts' digits too).
bool Digito(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The digits of a document without its leading zeros: how a stored document and a document of
// the report are compared, whatever punctuation either carries.
QString DigitosDocumento(const QString &texto)
{
    QString d = ExtraiDigitos(texto);
    int zeros = 0;
    while (zeros < d.size() && d[zeros] == u'0')
        ++zeros;
    return d.mid(zeros);
}

// A decimal number with the comma, blanks around allowed; 0 when it is not one.
double DecimalVirgula(const QString &texto)
{
    static const FormatSettings virgula; // the comma and no thousands separator
    return StrToFloatDef(texto, 0, virgula);
}

// A whole number: leading blanks, a sign, decimal digits and nothing else.
bool InteiroEstrito(QStringView texto, int &valor)
{
    qsizetype i = 0;
    while (i < texto.size() && texto[i] == u' ')
        ++i;
    bool negativo = false;
    if (i < texto.size() && (texto[i] == u'-' || texto[i] == u'+'))
        negativo = texto[i++] == u'-';
    if (i == texto.size())
        return false;
    qint64 v = 0;
    for (; i < texto.size(); ++i) {
        if (!Digito(texto[i]))
            return false;
        v = v * 10 + (texto[i].unicode() - u'0');
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    v = negativo ? -v : v;
    if (v > std::numeric_limits<int>::max())
        return false;
    valor = int(v);
    return true;
}

// The characters `de` to `ate` (1-based, both included) of `linha`, without a copy.
QStringView Trecho(QStringView linha, int de, int ate)
{
    const qsizetype inicio = de - 1;
    if (inicio >= linha.size() || ate < de)
        return QStringView();
    return linha.sliced(inicio, std::min<qsizetype>(ate - de + 1, linha.size() - inicio));
}

int Inteiro(QStringView texto)
{
    int v = 0;
    return InteiroEstrito(texto, v) ? v : 0;
}

// The month whose period the report names; a month or year out of range is a conversion error.
void DefineMes(TConfrontoFiscal &c, int mes, int ano)
{
    const QDate dia(ano, mes, 1);
    if (!dia.isValid() || mes < 1 || mes > 12)
        throw EConvertError(QStringLiteral("O período do relatório (%1/%2) não é um mês válido.")
                                .arg(mes)
                                .arg(ano));
    c.DefinePeriodo(dia);
}

// ---- The partners and CFOPs of a run, read once.

using TChaveNotaArquivo = std::pair<int, QString>; // number, series

struct TParceiroArquivo
{
    int Parceiro = 0;
    QString Cnpj;    // as stored
    QString Digitos; // DigitosDocumento of it
};

using TParceirosPorNota = QHash<TChaveNotaArquivo, std::vector<TParceiroArquivo>>;

// The rows of `sql` (number, series, partner, document), bound to the run's period and company,
// handed in the statement's order to `linha` (the row count first to `quantas`).
template <class Quantas, class Linha>
void ParaCadaParceiro(const TConfrontoFiscal &c, const QString &sql, Quantas quantas, Linha linha)
{
    TQuery q(&dbvux());
    q.SQL().SetText(sql);
    q.Params().SetValues(ParametrosPeriodo(c));
    q.Open();
    quantas(q.RecordCount());
    TField &numero = q.Fields(0), &serie = q.Fields(1), &parceiro = q.Fields(2),
           &documento = q.Fields(3);
    for (; !q.Eof(); q.Next())
        linha(numero, serie, parceiro, documento);
}

// The rows of `sql` by number and series in the statement's order.
TParceirosPorNota LeParceiros(const TConfrontoFiscal &c, const QString &sql)
{
    TParceirosPorNota parceiros;
    ParaCadaParceiro(
        c, sql, [](int) {},
        [&](TField &numero, TField &serie, TField &parceiro, TField &documento) {
            const QString cnpj = documento.AsString();
            parceiros[{numero.AsInteger(), serie.AsString()}].push_back(
                {parceiro.AsInteger(), cnpj, DigitosDocumento(cnpj)});
        });
    return parceiros;
}

QString SqlNotasPeriodo(char natureza)
{
    return QStringLiteral("select nfnum, nfserie, nfparcod, parcnpjcpf from nf join par on "
                          "nfparcod = parcod join opnf on opnfnat = '%1' and opnfesp = 'NF' and "
                          "opnfcod = nfopnfcod where nfdlan between :0 and :1 and nfempparcod = :2 "
                          "and nfcod > 0 order by nfcod")
        .arg(QLatin1Char(natureza));
}

// The first partner of `lista` whose document has `digitos`; none when nothing.
const TParceiroArquivo *PorDocumento(const std::vector<TParceiroArquivo> *lista,
                                     const QString &digitos)
{
    if (lista)
        for (const TParceiroArquivo &p : *lista)
            if (p.Digitos == digitos)
                return &p;
    return nullptr;
}

const std::vector<TParceiroArquivo> *DaNota(const TParceirosPorNota &p, int numero,
                                            const QString &serie)
{
    const auto i = p.constFind({numero, serie});
    return i == p.cend() ? nullptr : &*i;
}

// Entries: the period's entry notes, then its freight bills, each by number and series.
class TParceirosEntradas
{
public:
    explicit TParceirosEntradas(const TConfrontoFiscal &c)
        : notas_(LeParceiros(c, SqlNotasPeriodo('E')))
        , conhecimentos_(LeParceiros(
              c, QStringLiteral("select cfrete_conhecimento, cfrete_serie, parcod, parcnpjcpf "
                                "from cfrete join par on cfrete_fornecedor_cod = parcod where "
                                "cfrete_dlan between :0 and :1 and cfrete_empparcod = :2 "
                                "order by cfrete_id")))
    {
    }

    // The partner of the note or bill whose document is the report's (`cnpj`); 0 when none.
    int Parceiro(int numero, const QString &serie, const QString &cnpj) const
    {
        const QString digitos = DigitosDocumento(cnpj);
        const TParceiroArquivo *p = PorDocumento(DaNota(notas_, numero, serie), digitos);
        if (!p)
            p = PorDocumento(DaNota(conhecimentos_, numero, serie), digitos);
        return p ? p->Parceiro : 0;
    }

private:
    TParceirosPorNota notas_, conhecimentos_;
};

// Exits: the period's first exit note of a number and series gives its partner and document.
// Only the first row of a key is kept, and a series or a partner's document read again shares
// the text already read, so the table costs one entry per note and few strings.
class TParceirosSaidas
{
public:
    explicit TParceirosSaidas(const TConfrontoFiscal &c)
    {
        QHash<int, QString> documentos;
        QString ultimaSerie;
        ParaCadaParceiro(
            c, SqlNotasPeriodo('S'), [this](int linhas) { notas_.reserve(size_t(linhas)); },
            [&](TField &numero, TField &serie, TField &parceiro, TField &documento) {
                QString s = serie.AsString();
                if (s == ultimaSerie)
                    s = ultimaSerie;
                else
                    ultimaSerie = s;
                const int p = parceiro.AsInteger();
                auto d = documentos.constFind(p);
                if (d == documentos.cend())
                    d = documentos.insert(p, documento.AsString());
                notas_.try_emplace({numero.AsInteger(), std::move(s)}, TParceiroSaida{p, *d});
            });
    }

    void Preenche(TNotaConfronto &nota) const
    {
        const auto i = notas_.find({nota.Numero, nota.Serie});
        if (i != notas_.end()) {
            nota.Parceiro = i->second.Parceiro;
            nota.Cnpj = i->second.Cnpj;
        }
    }

private:
    struct TParceiroSaida
    {
        int Parceiro = 0;
        QString Cnpj;
    };
    struct THashNota
    {
        size_t operator()(const TChaveNotaArquivo &chave) const { return qHash(chave); }
    };
    std::unordered_map<TChaveNotaArquivo, TParceiroSaida, THashNota> notas_;
};

QSet<int> LeCfops()
{
    QSet<int> cfops;
    TQuery q(&dbvux());
    q.SQL().SetText(QStringLiteral("select cfopcod from cfop"));
    q.Open();
    TField &cfop = q.Fields(0);
    for (; !q.Eof(); q.Next())
        cfops.insert(cfop.AsInteger());
    return cfops;
}

// ---- The printed reports.

// The index of the line holding "TOTAL DO PERIODO" at 25-40, or the number of lines.
int FimImpresso(const TLinhasConfronto &linhas)
{
    for (int i = 0; i < int(linhas.size()); ++i)
        if (TrechoConfronto(linhas[i], 25, 40) == u"TOTAL DO PERIODO")
            return i;
    return int(linhas.size());
}

// The period of the first "FOLHA" page header, its month at `mes` and the year's two digits at
// `mes` + 3 ("20" before them).
void PeriodoImpresso(TConfrontoFiscal &c, const TLinhasConfronto &linhas, int fim, int mes)
{
    for (int i = 0; i < fim; ++i) {
        const QStringView l = linhas[size_t(i)];
        if (!l.startsWith(u"FOLHA"))
            continue;
        const int m =
            DigitosPeriodoConfronto(TrechoConfronto(l, mes, mes + 1), QStringLiteral("mês"));
        const int a = DigitosPeriodoConfronto(
            QStringLiteral("20") + TrechoConfronto(l, mes + 3, mes + 4), QStringLiteral("ano"));
        DefineMes(c, m, a);
        return;
    }
    throw Exception(SemPeriodo);
}

// The document of an entries note line: digits only, without leading zeros, padded to a CNPJ's
// 14 digits from 12 on, otherwise to a CPF's 11.
QString CnpjEntradas(const QString &campo, int linha)
{
    const QString digitos = ExtraiDigitos(campo);
    if (digitos.isEmpty())
        throw EConvertError(
            QStringLiteral("A nota da linha %1 do arquivo não tem CNPJ nem CPF ('%2').")
                .arg(linha)
                .arg(campo.trimmed()));
    const QString d = DigitosDocumento(digitos);
    return d.rightJustified(d.size() >= 12 ? 14 : 11, u'0');
}

// The values of one value line of an entries note (`desloca` 94 when on the note line itself).
void ValoresEntrada(TNotaConfronto &n, int tipo, QStringView l, int desloca)
{
    const auto t = [&](int de, int ate) { return TrechoConfronto(l, de + desloca, ate + desloca); };
    switch (tipo) {
    case 1:
        n.BaseIcms = ValorArquivoConfronto(t(97, 111));
        n.Aliquota = DecimalVirgula(t(112, 118).trimmed().replace(u'.', u','));
        n.ValorIcms = ValorArquivoConfronto(t(118, 131));
        break;
    case 2:
        n.ValorIsento = ValorArquivoConfronto(t(97, 111));
        break;
    case 3:
        n.ValorOutros = ValorArquivoConfronto(t(97, 111));
        break;
    }
}

// The value lines of the note line `i`, from that line on, up to "OBSERVACAO" or ten dashes;
// the index of that ending line (or the end of the file).
int LeValoresEntrada(TNotaConfronto &n, const TLinhasConfronto &linhas, int i)
{
    const int total = int(linhas.size());
    int j = i;
    for (; j < total; ++j) {
        const QStringView l = linhas[size_t(j)];
        if (j > i) {
            const QStringView inicio = l.left(10);
            if (inicio.compare(u"OBSERVACAO", Qt::CaseInsensitive) == 0 || inicio == u"----------")
                break;
        }
        const int tipo =
            l.size() < 93 ? 0 : InteiroArquivoConfronto(TrechoConfronto(l, 93, 93).trimmed());
        if (tipo < 1 || tipo > 3)
            continue;
        if (l.size() > 94) {
            ValoresEntrada(n, tipo, l, 94);
        } else {
            ++j;
            ValoresEntrada(n, tipo, j < total ? linhas[size_t(j)] : QStringView(), 0);
        }
    }
    return j;
}

// ---- The RTF export.

struct TNotasBlocoRTF
{
    TNotaConfronto Nota;
    int Primeira = 0;
    int Ultima = -1;
};

// The kind of the block: A to E, or 0 when none; a later test that holds replaces an earlier.
char ClassificaBlocoRTF(const TBlocoRTF &b, const QSet<int> &cfops)
{
    const auto cfop = [&](int campo) {
        return cfops.contains(InteiroArquivoConfronto(b.Campo(campo)));
    };
    const qsizetype quantos = b.Campos.size();
    char tipo = 0;
    if (cfop(7) && quantos == 10)
        tipo = 'A';
    if (cfop(7) && quantos == 8)
        tipo = 'B';
    if (b.Campo(6) == Cancelada)
        tipo = 'C';
    if (b.Campo(7) == Cancelada)
        tipo = 'D';
    if (cfop(6) && quantos == 11)
        tipo = 'E';
    return tipo;
}

TNotasBlocoRTF InterpretaBlocoRTF(const TBlocoRTF &b, char tipo)
{
    TNotasBlocoRTF r;
    TNotaConfronto &n = r.Nota;
    const auto valor = [&](int campo) { return ValorArquivoConfronto(b.Campo(campo)); };
    const auto inteiro = [&](int campo) { return InteiroArquivoConfronto(b.Campo(campo)); };
    // The cancelled block of kind C has no series: its fields start one earlier.
    const int d = tipo == 'C' ? -1 : 0;
    if (tipo != 'C')
        n.Serie = b.Campo(2);
    const QString &numeros = b.Campo(3 + d);
    r.Primeira = Inteiro(Trecho(numeros, 1, 6));
    r.Ultima = Inteiro(Trecho(numeros, 8, 13));
    n.Dia = inteiro(4 + d);
    n.Uf = b.Campo(5 + d);
    switch (tipo) {
    case 'A':
        n.ValorContabil = valor(6);
        n.Cfop = inteiro(7);
        n.BaseIcms = valor(8);
        n.Aliquota = valor(9);
        n.ValorIcms = valor(10);
        if (n.Aliquota > 0 && n.BaseIcms < n.ValorContabil)
            n.ValorOutros = n.ValorContabil - n.BaseIcms;
        break;
    case 'B':
        n.ValorContabil = valor(6);
        n.Cfop = inteiro(7);
        n.ValorOutros = valor(8);
        break;
    case 'C':
        n.Cfop = inteiro(5);
        n.Situacao = QStringLiteral("EX");
        break;
    case 'D':
        n.Cfop = inteiro(6);
        n.Situacao = QStringLiteral("EX");
        break;
    case 'E':
        n.Cfop = inteiro(6);
        n.BaseIcms = valor(7);
        n.Aliquota = valor(8);
        n.ValorIcms = valor(9);
        n.ValorIsento = valor(10);
        n.ValorOutros = valor(11);
        break;
    }
    return r;
}

// The period of the export: line 36 (or the last when the file is shorter) as "mm/yyyy".
void PeriodoRTF(TConfrontoFiscal &c, const TLinhasConfronto &linhas)
{
    const size_t lidas = std::min<size_t>(36, linhas.size());
    const QStringView l = lidas > 0 ? linhas[lidas - 1] : QStringView();
    if (TrechoConfronto(l, 3, 3) != u"/")
        throw Exception(SemPeriodo);
    DefineMes(c, DigitosPeriodoConfronto(TrechoConfronto(l, 1, 2), QStringLiteral("mês")),
              DigitosPeriodoConfronto(TrechoConfronto(l, 4, 7), QStringLiteral("ano")));
}

} // namespace

int InteiroArquivoConfronto(const QString &texto)
{
    return Inteiro(texto);
}

double ValorArquivoConfronto(const QString &texto)
{
    return DecimalVirgula(texto.contains(u'.') ? QString(texto).remove(u'.') : texto);
}

int DigitosPeriodoConfronto(const QString &texto, const QString &campo)
{
    int v = 0;
    if (!InteiroEstrito(texto, v))
        throw EConvertError(
            QStringLiteral("O %1 do período no arquivo ('%2') não é um número.").arg(campo, texto));
    return v;
}

QString TrechoConfronto(QStringView linha, int de, int ate)
{
    return Trecho(linha, de, ate).toString();
}

TArquivoConfronto LeArquivoConfronto(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2")
                              .arg(arquivo, f.errorString()));
    TArquivoConfronto lido;
    lido.Texto = FromWindows1252(f.readAll());
    const QStringView texto(lido.Texto);
    for (qsizetype i = 0; i < texto.size();) {
        qsizetype fim = texto.indexOf(u'\n', i);
        if (fim < 0)
            fim = texto.size();
        QStringView l = texto.sliced(i, fim - i);
        if (l.endsWith(u'\r'))
            l.chop(1);
        lido.Linhas.push_back(l);
        i = fim + 1;
    }
    return lido;
}

const QString &TBlocoRTF::Campo(int n) const
{
    static const QString ausente = QStringLiteral(".#.");
    return n >= 1 && n <= Campos.size() ? Campos[n - 1] : ausente;
}

int LeBlocoRTF(const TLinhasConfronto &linhas, int inicio, TBlocoRTF &bloco, bool &fim)
{
    bloco.Campos.clear();
    bloco.Campos.reserve(11);
    bloco.Campos << linhas[size_t(inicio)].left(2).toString();
    fim = false;
    int i = inicio + 1;
    for (; i < int(linhas.size()); ++i) {
        // The line after the eleventh field is not the block's: it may start the next one.
        if (bloco.Campos.size() == 11)
            return i;
        const QStringView l = linhas[size_t(i)];
        if (l == u"0001" || l.startsWith(u"----------") || l == u"A transportar")
            return i + 1;
        if (l.startsWith(u"TOTAL GERAL")) {
            fim = true;
            return i + 1;
        }
        QString campo = RemoveAcentos(l.toString(), false, false);
        if (bloco.Campos.size() >= 2)
            campo = std::move(campo.remove(u'.')).trimmed();
        bloco.Campos << std::move(campo);
    }
    return i;
}

void LeArquivoEntradas(TConfrontoFiscal &c, const QString &arquivo)
{
    const TArquivoConfronto lido = LeArquivoConfronto(arquivo);
    const TLinhasConfronto &linhas = lido.Linhas;
    const int fim = FimImpresso(linhas);
    PeriodoImpresso(c, linhas, fim, 56);
    const TParceirosEntradas parceiros(c);
    for (int i = 0; i < fim; ++i) {
        const QStringView l = linhas[size_t(i)];
        if (l.isEmpty() || !Digito(l[0]))
            continue;
        TNotaConfronto n;
        n.Empresa = Sessao.CodigoEmpresa;
        n.Serie = TrechoConfronto(l, 20, 23).trimmed();
        n.Numero = InteiroArquivoConfronto(TrechoConfronto(l, 24, 29).trimmed());
        n.Cnpj = CnpjEntradas(TrechoConfronto(l, 40, 55), i + 1);
        n.ValorContabil = l.size() < 72 ? 0 : ValorArquivoConfronto(TrechoConfronto(l, 63, 72));
        n.Cfop = InteiroArquivoConfronto(TrechoConfronto(l, 78, 86).trimmed());
        i = LeValoresEntrada(n, linhas, i);
        n.Parceiro = parceiros.Parceiro(n.Numero, n.Serie, n.Cnpj);
        AcumulaNota(c.ListaArquivo, n);
    }
}

void LeArquivoSaidasPRN(TConfrontoFiscal &c, const QString &arquivo)
{
    const TArquivoConfronto lido = LeArquivoConfronto(arquivo);
    const TLinhasConfronto &linhas = lido.Linhas;
    const int fim = FimImpresso(linhas);
    PeriodoImpresso(c, linhas, fim, 60);
    const TParceirosSaidas parceiros(c);
    for (int i = 0; i < fim; ++i) {
        const QStringView l = linhas[size_t(i)];
        if (!l.startsWith(u"NF   "))
            continue;
        const auto t = [&](int de, int ate) { return TrechoConfronto(l, de, ate); };
        const qsizetype tam = l.size();
        TNotaConfronto n;
        n.Empresa = Sessao.CodigoEmpresa;
        n.Serie = t(6, 9).trimmed();
        n.Numero = InteiroArquivoConfronto(t(10, 15));
        n.ValorContabil = tam >= 72 ? ValorArquivoConfronto(t(57, 72).trimmed()) : 0;
        n.Cfop = tam >= 86 ? InteiroArquivoConfronto(t(74, 86).trimmed()) : 0;
        n.BaseIcms = tam >= 108 ? ValorArquivoConfronto(t(93, 108)) : 0;
        n.Aliquota = tam >= 115 ? ValorArquivoConfronto(t(109, 115)) : 0;
        n.ValorIcms = tam >= 129 ? ValorArquivoConfronto(t(116, 130).trimmed()) : 0;
        n.ValorIsento = tam >= 140 ? ValorArquivoConfronto(t(131, 145)) : 0;
        if (tam >= 160)
            n.ValorOutros = ValorArquivoConfronto(t(146, 161));
        else if (n.Aliquota > 0 && n.BaseIcms < n.ValorContabil &&
                 n.BaseIcms + n.ValorIsento != n.ValorContabil)
            n.ValorOutros = n.ValorContabil - n.BaseIcms;
        parceiros.Preenche(n);
        AcumulaNota(c.ListaArquivo, n);
    }
}

void LeArquivoSaidasRTF(TConfrontoFiscal &c, const QString &arquivo)
{
    c.Progresso.Painel(1, QStringLiteral("Lendo Arquivo..."));
    const TArquivoConfronto lido = LeArquivoConfronto(arquivo);
    const TLinhasConfronto &linhas = lido.Linhas;
    PeriodoRTF(c, linhas);
    const TParceirosSaidas parceiros(c);
    const QSet<int> cfops = LeCfops();
    int i = int(std::min<size_t>(36, linhas.size()));
    bool fim = false;
    while (i < int(linhas.size()) && !fim) {
        const QStringView l = linhas[size_t(i)];
        if (l.startsWith(u"TOTAL GERAL"))
            break;
        if (l != u"NF" && l != u"CF") {
            ++i;
            continue;
        }
        TBlocoRTF bloco;
        i = LeBlocoRTF(linhas, i, bloco, fim);
        const char tipo = ClassificaBlocoRTF(bloco, cfops);
        if (!tipo) {
            MostraMensagem(QStringLiteral("Caso não tratado!"), MENS_ADVERTENCIA);
            continue;
        }
        TNotasBlocoRTF notas = InterpretaBlocoRTF(bloco, tipo);
        notas.Nota.Empresa = Sessao.CodigoEmpresa;
        notas.Nota.Numero = notas.Primeira;
        parceiros.Preenche(notas.Nota);
        for (int numero = notas.Primeira; numero <= notas.Ultima; ++numero) {
            notas.Nota.Numero = numero;
            AcumulaNota(c.ListaArquivo, notas.Nota);
        }
    }
}
