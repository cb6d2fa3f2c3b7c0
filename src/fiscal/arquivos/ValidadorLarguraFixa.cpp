/*
 * Reads a finished file back line by line and returns the first finding as text, or an empty
 * string when there is none. Layouts are declared beforehand with DefineRegistro; Valida then
 * splits the bytes at CR LF, checks characters and width, picks the layout from the line's opening
 * bytes and passes each field to ConfereCampo. The decoded fields go on to ConfereRegistro, and
 * ConfereArquivo speaks once all lines have passed.
 */
#include "fiscal/arquivos/ValidadorLarguraFixa.h"

#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <stdexcept>

namespace {

// Empty input counts as digits, so a caller that needs a length must test it, as DataLayout does.
bool SoDigitos(const QByteArray &bytes)
{
    for (const char c : bytes)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// An impossible date such as 20240230 also comes back invalid, because QDate checks the calendar.
QDate DataLayout(const QByteArray &bytes)
{
    if (bytes.size() != 8 || !SoDigitos(bytes))
        return QDate();
    return QDate(bytes.left(4).toInt(), bytes.mid(4, 2).toInt(), bytes.mid(6, 2).toInt());
}

// Control bytes and the five codes Windows-1252 leaves unassigned, as a table: every byte of
// the file is looked up.
constexpr auto BytesInvalidos = [] {
    std::array<bool, 256> tabela{};
    for (int c = 0; c < 0x20; ++c)
        tabela[c] = true;
    for (const int c : {0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D})
        tabela[c] = true;
    return tabela;
}();

// The parameter is unsigned because a plain char above 0x7F may be negative and would index before
// the table.
bool ByteInvalido(unsigned char c)
{
    return BytesInvalidos[c];
}

bool SoBrancos(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == ' '; });
}

} // namespace

TValidadorLarguraFixa::TValidadorLarguraFixa(int larguraLinha) : largura_(larguraLinha) {}

void TValidadorLarguraFixa::DefineRegistro(const QByteArray &tipo, std::vector<TCampoLayout> campos,
                                           std::vector<int> conferidos)
{
    // Valida walks the fields by adding up these widths without testing the line's end again, so
    // the sum must equal the line's width.
    const int soma = std::accumulate(campos.begin(), campos.end(), 0,
                                     [](int s, const TCampoLayout &c) { return s + c.Largura; });
    if (soma != largura_)
        throw std::logic_error("layout " + tipo.toStdString() + " with a wrong width");
    // With no list given, every field is marked for decoding; with {0, 3}, only the type and the
    // field at place 3 are.
    std::vector<bool> decodificados(campos.size(), conferidos.empty());
    for (const int campo : conferidos) {
        if (campo < 0 || campo >= int(campos.size()))
            throw std::logic_error("layout " + tipo.toStdString() + " checks a missing field");
        decodificados[campo] = true;
    }
    // Declaring the same type again replaces its earlier layout.
    registros_.insert(tipo, {std::move(campos), std::move(decodificados)});
}

void TValidadorLarguraFixa::DefinePeriodo(const QDate &inicio, const QDate &fim)
{
    inicio_ = inicio;
    fim_ = fim;
}

QString TValidadorLarguraFixa::ConfereCampo(const TCampoLayout &campo,
                                            const QByteArray &bytes) const
{
    // The field's text only for a finding: most fields pass.
    const auto texto = [&bytes] { return FromWindows1252(bytes); };
    switch (campo.Tipo) {
    case 'N':
        if (!SoDigitos(bytes))
            return QStringLiteral("não numérico: \"%1\".").arg(texto());
        break;
    case 'B':
        if (!SoBrancos(bytes))
            return QStringLiteral("deveria estar em branco: \"%1\".").arg(texto());
        break;
    case 'D':
    case 'P': {
        const QDate data = DataLayout(bytes);
        if (!data.isValid())
            return QStringLiteral("data inválida: \"%1\".").arg(texto());
        // Both ends belong to the period.
        if (campo.Tipo == 'P' && (data < inicio_ || data > fim_))
            return QStringLiteral("data %1 fora do período de %2 a %3.")
                .arg(data.toString(QStringLiteral("dd/MM/yyyy")),
                     inicio_.toString(QStringLiteral("dd/MM/yyyy")),
                     fim_.toString(QStringLiteral("dd/MM/yyyy")));
        break;
    }
    case 'U':
        if (bytes.size() != 2 || bytes[0] < 'A' || bytes[0] > 'Z' || bytes[1] < 'A' ||
            bytes[1] > 'Z')
            return QStringLiteral("UF inválida: \"%1\".").arg(texto());
        break;
    default:
        break;
    }
    return QString();
}

QString TValidadorLarguraFixa::Valida(const QByteArray &dados)
{
    Inicia();
    linha_ = 0;
    if (dados.isEmpty())
        return QStringLiteral("o arquivo está vazio.");
    // This guarantees that the search for CR LF in the loop below finds one for each line,
    // including the last.
    if (!dados.endsWith("\r\n"))
        return QStringLiteral("a última linha não termina com CR LF.");
    qsizetype inicio = 0;
    QStringList campos;
    while (inicio < dados.size()) {
        ++linha_;
        const qsizetype fimLinha = dados.indexOf("\r\n", inicio);
        // Views into the file's bytes: nothing is copied per line or field.
        const QByteArray linha =
            QByteArray::fromRawData(dados.constData() + inicio, fimLinha - inicio);
        inicio = fimLinha + 2;
        // The line's name only for a finding.
        const auto onde = [this] { return QStringLiteral("linha %1").arg(linha_); };
        // Characters are checked before the width, so a stray control byte is reported at its
        // position even when it also changes the line's length. A lone CR or LF inside a line is
        // caught here too.
        for (qsizetype i = 0; i < linha.size(); ++i) {
            if (ByteInvalido(static_cast<unsigned char>(linha[i])))
                return onde() + QStringLiteral(": caractere inválido (código %1) na posição %2.")
                                    .arg(static_cast<unsigned char>(linha[i]))
                                    .arg(i + 1);
        }
        if (linha.size() != largura_)
            return onde() +
                   QStringLiteral(": %1 posições em vez de %2.").arg(linha.size()).arg(largura_);
        // Two bytes are tried first, so a declared "60" would also take the lines of "60M". The
        // key is a view into the file's bytes: a ConfereRegistro that keeps it beyond the life of
        // the data needs a deep copy.
        QByteArray tipo = QByteArray::fromRawData(linha.constData(), 2);
        auto registro = registros_.constFind(tipo);
        if (registro == registros_.constEnd()) {
            tipo = QByteArray::fromRawData(linha.constData(), 3);
            registro = registros_.constFind(tipo);
        }
        if (registro == registros_.constEnd())
            return onde() + QStringLiteral(": tipo de registro desconhecido \"%1\".")
                                .arg(FromWindows1252(linha.left(2)));
        const auto ondeRegistro = [&onde, &tipo] {
            return onde() + QStringLiteral(" (registro %1)").arg(QString::fromLatin1(tipo));
        };
        campos.clear();
        int posicao = 0;
        const TRegistroLayout &layout = registro.value();
        for (size_t c = 0; c < layout.campos.size(); ++c) {
            const TCampoLayout &campo = layout.campos[c];
            const QByteArray bytes =
                QByteArray::fromRawData(linha.constData() + posicao, campo.Largura);
            const QString achado = ConfereCampo(campo, bytes);
            if (!achado.isEmpty())
                return ondeRegistro() +
                       QStringLiteral(", campo \"%1\" (posição %2): ")
                           .arg(QString::fromUtf8(campo.Nome))
                           .arg(posicao + 1) +
                       achado;
            // A field not marked for decoding still takes its place as an empty string, which
            // keeps the list's indexes equal to the layout's.
            campos.append(layout.decodificados[c] ? FromWindows1252(bytes) : QString());
            posicao += campo.Largura;
        }
        const QString achado = ConfereRegistro(tipo, campos);
        if (!achado.isEmpty())
            return ondeRegistro() + QStringLiteral(": ") + achado;
    }
    // Reached only when no line produced a finding, so totals gathered by ConfereRegistro cover
    // the whole file.
    return ConfereArquivo();
}
