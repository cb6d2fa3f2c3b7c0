/*
 * Turns values into the text of a bar-delimited fiscal book and keeps the record counts its
 * closing lines need. The formatting functions produce single fields, LinhaLivro joins them into a
 * line, and TArquivoLivroPipe passes each line to the file object it holds. Grava counts a record
 * before writing it, whereas GravaSemContar leaves the counting to its caller. Block totals and
 * block 9 are read from that one shared list, so block 9 has to come after the other records and
 * before Close.
 */
#include "fiscal/book/LivroPipe.h"

#include "core/data/Sessao.h"
#include "core/text/Texto.h"
#include "fiscal/arquivos/ConfiguracaoFiscal.h"
#include "fiscal/arquivos/LinhaFiscal.h"
#include "platform/db/TQuery.h"

#include <QLocale>

namespace {

// Works on the scaled integer, so no floating-point digits reach the text: 1234.5 with two places
// becomes 123450 and then "1234,50". There is no thousands separator.
QString DecimaisLivro(double valor, int casas)
{
    const qint64 escalado = EscalaArredondada(valor, casas);
    quint64 absoluto = escalado < 0 ? quint64(-escalado) : quint64(escalado);
    // Written from the right: the decimals, the comma, the integer digits (at least one), "-".
    char texto[32];
    int i = int(sizeof texto);
    for (int c = 0; c < casas; ++c) {
        texto[--i] = char('0' + absoluto % 10);
        absoluto /= 10;
    }
    texto[--i] = ',';
    // Runs at least once, so -0.05 gives "-0,05" with its leading zero.
    do {
        texto[--i] = char('0' + absoluto % 10);
        absoluto /= 10;
    } while (absoluto > 0);
    // The sign comes from the scaled integer, so a negative value that rounds to zero is written
    // without "-".
    if (escalado < 0)
        texto[--i] = '-';
    return QString::fromLatin1(texto + i, qsizetype(sizeof texto) - i);
}

} // namespace

// A bar or line break inside the text would split the field or the record, so each becomes a
// space. Only the closing bar is added; the one that opens the line is the caller's.
QString Campo(const QString &texto)
{
    QString campo = texto;
    for (QChar &c : campo)
        if (c == QLatin1Char('|') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return campo + QLatin1Char('|');
}

QString ValorLivro(double valor)
{
    return DecimaisLivro(valor, 2);
}

QString QuantidadeLivro(double valor)
{
    return DecimaisLivro(valor, 3);
}

QString QuatroCasasLivro(double valor)
{
    return DecimaisLivro(valor, 4);
}

// An invalid date gives an empty field.
QString DataLivro(const QDate &data)
{
    return data.toString(QStringLiteral("ddMMyyyy"));
}

// Pads with zeros on the left and never truncates: "12-3" at width 5 gives "00123", but a code
// longer than the width is kept whole. Text without digits gives only zeros.
QString CodigoPreenchido(const QString &texto, int largura)
{
    const QString digitos = ExtraiDigitos(texto);
    return digitos.size() >= largura
               ? digitos
               : QString(largura - digitos.size(), QLatin1Char('0')) + digitos;
}

QString CodigoPreenchido(qint64 numero, int largura)
{
    return CodigoPreenchido(QString::number(numero), largura);
}

QString CodigoParticipante(qint64 parcod)
{
    return CodigoPreenchido(parcod, 11);
}

// Empty unless the document has exactly 14 digits; with CPFDocumento, which wants 11, a document
// fills at most one of the two fields.
QString CNPJDocumento(const QString &documento)
{
    const QString digitos = ExtraiDigitos(documento);
    return digitos.size() == 14 ? digitos : QString();
}

QString CPFDocumento(const QString &documento)
{
    const QString digitos = ExtraiDigitos(documento);
    return digitos.size() == 11 ? digitos : QString();
}

// Here valor is an SQL expression inserted as it stands, not a value to bind. A null amount counts
// as 0.
QString ItemArredondado(const QString &valor)
{
    return QStringLiteral("round(cast(coalesce(%1, 0) as numeric), 2)").arg(valor);
}

// Reads Brazilian notation, so "1.234,56" gives 1234.56. Empty or unreadable text counts as 0 and
// raises nothing.
double ValorDigitado(const QString &texto)
{
    bool ok = false;
    const double valor =
        QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(texto.trimmed(), &ok);
    return ok ? valor : 0;
}

// Takes plain digits with an optional sign; a grouped "1.000" does not convert and gives 0.
qint64 ValorInteiroDigitado(const QString &texto)
{
    bool ok = false;
    const qint64 valor = texto.trimmed().toLongLong(&ok);
    return ok ? valor : 0;
}

// The 21st of the month after the period's end. Day 21 exists in every month, so addMonths never
// has to shorten it: 31 January gives 21 February, and December moves into the next year.
QDate VencimentoSubstituicao(const QDate &fim)
{
    return QDate(fim.year(), fim.month(), 21).addMonths(1);
}

QStringList CamposSoftwareHouse()
{
    const auto valor = [](const char *chave) {
        return ConfiguracaoFiscal(QStringLiteral("LivroEletronico"), QLatin1String(chave));
    };
    // The order is the record's layout; the empty sixth field must stay, or the e-mail would move
    // one place to the left.
    return {QStringLiteral("0125"),
            valor("SoftwareHouseNome"),
            ExtraiDigitos(valor("SoftwareHouseCNPJ")),
            ExtraiDigitos(valor("SoftwareHouseCPFTecnico")),
            valor("SoftwareHouseFone"),
            QString(),
            valor("SoftwareHouseEmail")};
}

// Leaves the statement ready but not open. The text is set before the parameters are looked up,
// and a name the statement does not use is skipped, so one routine serves statements with
// different parameters.
void PreparaConsultaLivro(TQuery &consulta, const QString &sql, const QDate &inicio,
                          const QDate &fim, const QString &natureza)
{
    consulta.Close();
    consulta.SQL().SetText(sql);
    if (TParam *p = consulta.Params().FindParam(QStringLiteral("empresa")))
        p->SetAsInteger(Sessao.CodigoEmpresa);
    if (TParam *p = consulta.Params().FindParam(QStringLiteral("inicio")))
        p->SetAsDate(inicio);
    if (TParam *p = consulta.Params().FindParam(QStringLiteral("fim")))
        p->SetAsDate(fim);
    if (TParam *p = consulta.Params().FindParam(QStringLiteral("natureza")))
        p->SetAsString(natureza);
}

// Matches on the record code alone, so the block stored is that of the first call. New codes go to
// the end, which sets the order of the 9900 lines.
void TListaRegistros::ContaRegistro(const QString &bloco, const QString &registro)
{
    for (TLista &entrada : lista_)
        if (entrada.Registro == registro) {
            ++entrada.Quantidade;
            return;
        }
    lista_.push_back({bloco, registro, 1});
}

int TListaRegistros::TotalBloco(const QString &bloco) const
{
    int total = 0;
    for (const TLista &entrada : lista_)
        if (entrada.Bloco == bloco)
            total += entrada.Quantidade;
    return total;
}

int TListaRegistros::TotalRegistros() const
{
    int total = 0;
    for (const TLista &entrada : lista_)
        total += entrada.Quantidade;
    return total;
}

void TListaRegistros::GravaRegistros9900(const std::function<void(const QStringList &)> &grava)
{
    // The size is fixed before the loop and 9900 must already be in the list; otherwise its entry
    // would be added during the loop and get no line.
    const size_t entradas = lista_.size();
    for (size_t i = 0; i < entradas; ++i) {
        ContaRegistro(QStringLiteral("9"), QStringLiteral("9900"));
        // The entry is read after counting: the 9900 entry, last, carries the final count.
        grava({QStringLiteral("9900"), lista_[i].Registro, QString::number(lista_[i].Quantidade)});
    }
}

// An empty field still gets its bar, so positions hold: "0000", "A|B" and "" give "|0000|A B||".
QString LinhaLivro(const QStringList &campos)
{
    qsizetype tamanho = 1;
    for (const QString &c : campos)
        tamanho += c.size() + 1;
    QString linha;
    linha.reserve(tamanho);
    linha += QLatin1Char('|');
    // Each field as Campo writes it, without a copy of its own.
    for (const QString &c : campos) {
        for (const QChar ch : c)
            linha += ch == QLatin1Char('|') || ch == QLatin1Char('\r') || ch == QLatin1Char('\n')
                         ? QLatin1Char(' ')
                         : ch;
        linha += QLatin1Char('|');
    }
    return linha;
}

TArquivoLivroPipe::TArquivoLivroPipe(const QString &caminho,
                                     std::unique_ptr<TValidadorArquivoFiscal> validador)
    : arquivo_(caminho, std::move(validador))
{
    lista_.CriaListaRegistros();
}

// The first field is the record code under which the line is counted.
void TArquivoLivroPipe::Grava(const QString &bloco, const QStringList &campos)
{
    lista_.ContaRegistro(bloco, campos.value(0));
    GravaSemContar(campos);
}

void TArquivoLivroPipe::GravaSemContar(const QStringList &campos)
{
    arquivo_.WriteLine(LinhaLivro(campos));
}

void TArquivoLivroPipe::GravaEncerramento(const QString &bloco, const QString &registro)
{
    // Counted before the total is taken, so the closing line includes itself: four earlier lines
    // in the block give 5.
    lista_.ContaRegistro(bloco, registro);
    GravaSemContar({registro, QString::number(lista_.TotalBloco(bloco))});
}

// With only 0000 and 0001 written before, the list has four entries once 9001 and 9900 join it.
// 9900 then counts 2 + 4 = 6, and 9990 reports 1 + 6 + 2 = 9 lines for the block.
void TArquivoLivroPipe::GravaBloco9()
{
    const QString bloco = QStringLiteral("9");
    Grava(bloco, {QStringLiteral("9001"), QStringLiteral("0")});
    // The two 9900 lines of 9990 and 9999, counted ahead.
    lista_.ContaRegistro(bloco, QStringLiteral("9900"));
    lista_.ContaRegistro(bloco, QStringLiteral("9900"));
    lista_.GravaRegistros9900([this](const QStringList &campos) { GravaSemContar(campos); });
    // Neither 9990 nor 9999 is in the list when the loop runs, so their 9900 lines are written by
    // hand.
    GravaSemContar({QStringLiteral("9900"), QStringLiteral("9990"), QStringLiteral("1")});
    lista_.ContaRegistro(bloco, QStringLiteral("9990"));
    GravaSemContar({QStringLiteral("9900"), QStringLiteral("9999"), QStringLiteral("1")});
    // 9990 counted twice: once for itself, once for 9999, which is never counted.
    GravaEncerramento(bloco, QStringLiteral("9990"));
    // The extra count of 9990 stands for this line, so the file total already includes it.
    GravaSemContar({QStringLiteral("9999"), QString::number(lista_.TotalRegistros())});
}

void TArquivoLivroPipe::Close()
{
    arquivo_.Close();
    lista_.LiberaListaRegistros();
}
