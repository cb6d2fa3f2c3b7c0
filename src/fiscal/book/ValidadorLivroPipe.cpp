/*
 * Reads a generated pipe-separated fiscal book back from its bytes and returns the first problem
 * found as a Portuguese message, or an empty string when every check passes. A derived validator
 * fills the record tables in its constructor, and the shared reader then makes two passes. The
 * first splits the lines, checks each against its table and hands it to ConfereRegistro in file
 * order. The second checks block order and the counts in the closing records. The Federal District
 * book uses the hook to gather codes and running sums, so its result depends on the order of the
 * records, and it starts afresh at each 0000.
 */
#include "fiscal/book/ValidadorLivroPipe.h"

#include "fiscal/book/LivroPipe.h"

#include "platform/rtl/StrUtils.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

// `linha` counts from 1. The text is inserted last, so a "%1" that came from the file is not taken
// for a placeholder.
QString NaLinhaLivro(int linha, const QString &texto)
{
    return QStringLiteral("linha %1: %2").arg(linha).arg(texto);
}

// An empty text passes, since the loop finds nothing to reject; kinds that need a digit must test
// for emptiness or width themselves. Just the ASCII digits count.
bool SoDigitosLivro(const QString &texto)
{
    for (const QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// "-1234,56" with `casas` decimals: an optional "-", at least one digit, a comma, the decimals.
bool DecimalLivro(const QString &valor, int casas)
{
    // Index of the first digit, after the sign if there is one.
    const qsizetype inicio = valor.startsWith(QLatin1Char('-')) ? 1 : 0;
    // The comma's place is counted from the end: "-1234,56" has 8 characters, so with 2 decimals
    // the comma must be at index 5.
    const qsizetype virgula = valor.size() - casas - 1;
    // The comparison comes first because `virgula` is negative for an empty or very short value,
    // which must not be indexed. It also refuses ",56" (0 and 0) and "-,56" (1 and 1), which have
    // no digit before the comma.
    if (virgula <= inicio || valor[virgula] != QLatin1Char(','))
        return false;
    // Everything from the first digit on, except that one comma, must be a digit, so a second
    // comma, a thousands point or an inner "-" fails.
    for (qsizetype i = inicio; i < valor.size(); ++i)
        if (i != virgula && (valor[i] < QLatin1Char('0') || valor[i] > QLatin1Char('9')))
            return false;
    return true;
}

// A money field ("-1234,56") in cents.
qint64 CentavosLivro(const QString &valor)
{
    // Dropping the comma gives cents because the field has exactly two decimals: "-1234,56"
    // becomes -123456 and "0,05" becomes 5. Callers pass fields already checked as kind 'V'; whole
    // cents let the sums be compared exactly.
    QString digitos = valor;
    digitos.remove(QLatin1Char(','));
    return digitos.toLongLong();
}

} // namespace

TValidadorLivroPipe::TValidadorLivroPipe(const QString &blocos) : blocos_(blocos) {}

// The table's size is also the number of fields a line must have, the code included. Defining a
// code a second time replaces its earlier table.
void TValidadorLivroPipe::DefineRegistro(const QString &codigo, std::vector<TCampoPipe> campos)
{
    registros_.insert(codigo, std::move(campos));
}

void TValidadorLivroPipe::DefineRegistrosDoContribuinte()
{
    const TCampoPipe reg{"REG", 'T'};
    const TCampoPipe vazio{"vazio", 'E'};
    // The field keeps the pointers and not a copy of the text, so the arguments must outlive the
    // table, as string literals do.
    const auto fixo = [](const char *nome, const char *valor) {
        return TCampoPipe{nome, 'F', valor};
    };
    const auto texto = [](const char *nome) { return TCampoPipe{nome, 'X'}; };
    DefineRegistro(QStringLiteral("0001"), {reg, fixo("indicador", "0")});
    DefineRegistro(QStringLiteral("0005"), {reg,
                                            texto("fantasia"),
                                            {"CEP", 'n'},
                                            texto("endereço"),
                                            vazio,
                                            vazio,
                                            texto("bairro"),
                                            vazio,
                                            vazio,
                                            texto("fone"),
                                            texto("fax"),
                                            texto("e-mail")});
    DefineRegistro(QStringLiteral("0100"),
                   {reg, texto("nome"), texto("CNPJ"), texto("CPF"), texto("CRC"), texto("UF"),
                    texto("CEP"), texto("endereço"), vazio, vazio, texto("bairro"), vazio, vazio,
                    texto("fone"), texto("fax"), texto("e-mail")});
    DefineRegistro(
        QStringLiteral("0125"),
        {reg, texto("nome"), {"CNPJ", 'n'}, {"CPF", 'n'}, texto("fone"), vazio, texto("e-mail")});
}

// The code goes into both places: the table makes Valida accept and check the line, the set makes
// it take the block of the line before instead of its own first character.
void TValidadorLivroPipe::DefineRegistroComplementar(const QString &codigo,
                                                     std::vector<TCampoPipe> campos)
{
    DefineRegistro(codigo, std::move(campos));
    complementares_.insert(codigo);
}

// Returns the finding without the line or the record code, which Valida puts in front of it.
QString TValidadorLivroPipe::ConfereCampo(const TCampoPipe &campo, const QString &valor) const
{
    static const QRegularExpression uf(QStringLiteral("^[A-Z]{2}$"));
    bool ok = true;
    switch (campo.Tipo) {
    // Nothing to compare: the code has already been used to find this table.
    case 'T':
        break;
    case 'F':
        // The expected value is read as Latin-1, while the name in the message is read as UTF-8,
        // so fixed values have to stay plain ASCII to match.
        ok = valor == QLatin1String(campo.Valor);
        break;
    case 'E':
        ok = valor.isEmpty();
        break;
    case 'X':
        break;
    case 'N':
        ok = !valor.isEmpty() && SoDigitosLivro(valor);
        break;
    case 'n':
        ok = SoDigitosLivro(valor);
        break;
    case 'C':
        // The width is a minimum: with 11, a code of 12 digits passes and one of 10 does not.
        ok = valor.size() >= campo.Largura && SoDigitosLivro(valor);
        break;
    case 'V':
        ok = DecimalLivro(valor, 2);
        break;
    case 'Q':
        ok = DecimalLivro(valor, 3);
        break;
    case 'q':
        ok = DecimalLivro(valor, 4);
        break;
    case 'd':
        // An empty date ends the check here with `ok` still true; anything else must pass as a
        // full date.
        if (valor.isEmpty())
            break;
        [[fallthrough]];
    case 'D':
        // Eight digits are not enough: "31022024" has them but names no day of the calendar, and
        // QDate refuses it.
        ok = valor.size() == 8 && SoDigitosLivro(valor) &&
             QDate::fromString(valor, QStringLiteral("ddMMyyyy")).isValid();
        break;
    case 'U':
        ok = uf.match(valor).hasMatch();
        break;
    // A kind not listed above rejects every value, so a mistyped letter in a table shows up on the
    // first line that uses it.
    default:
        ok = false;
    }
    // Both texts go in with one call, so a "%2" inside the file's value or the name is left as it
    // is.
    return ok ? QString()
              : QStringLiteral("campo \"%1\" inválido: \"%2\"")
                    .arg(QString::fromUtf8(campo.Nome), valor);
}

// Stops at the first finding. A problem inside any line, cross-checks of ConfereRegistro included,
// is therefore reported before a problem of blocks or counts, even one that lies earlier in the
// file.
QString TValidadorLivroPipe::Valida(const QByteArray &dados)
{
    if (dados.isEmpty())
        return QStringLiteral("arquivo vazio");
    // Past this test there is at least one line, which the later uses of the first and last record
    // rely on.
    if (!dados.endsWith("\r\n"))
        return QStringLiteral("a última linha não termina com CR LF");
    // Splitting on LF alone leaves the CR on each piece, so that a line ended by a bare LF can be
    // told apart below. "a CR LF b CR LF" gives "a CR", "b CR" and an empty piece.
    QList<QByteArray> linhas = dados.split('\n');
    linhas.removeLast(); // after the last CR LF
    QList<QStringList> registros;
    for (int i = 0; i < linhas.size(); ++i) {
        const int numero = i + 1;
        QByteArray bytes = linhas[i];
        if (!bytes.endsWith('\r'))
            return NaLinhaLivro(numero, QStringLiteral("não termina com CR LF"));
        bytes.chop(1);
        // The cast matters where `char` is signed: an accented letter such as byte 0xE7 would be
        // negative and count as below 32. The line's own CR is already gone, so a CR found here
        // stands in the middle of the text.
        for (const char b : bytes)
            if (uchar(b) < 32 || uchar(b) == 127)
                return NaLinhaLivro(
                    numero, QStringLiteral("byte de controle %1 no texto").arg(int(uchar(b))));
        // The length test refuses a lone "|", which would both begin and end the line.
        if (bytes.size() < 2 || !bytes.startsWith('|') || !bytes.endsWith('|'))
            return NaLinhaLivro(numero, QStringLiteral("não começa e termina com \"|\""));
        // The outer bars are cut before splitting, or they would add an empty field at each end:
        // "|0001|0|" gives the two fields "0001" and "0". The control bytes were checked on the
        // raw bytes, before this decoding.
        QStringList campos =
            FromWindows1252(bytes.mid(1, bytes.size() - 2)).split(QLatin1Char('|'));
        const auto tabela = registros_.constFind(campos.first());
        if (tabela == registros_.constEnd())
            return NaLinhaLivro(numero,
                                QStringLiteral("registro desconhecido \"%1\"").arg(campos.first()));
        // This must come before the loop below, which indexes by the table, and it lets
        // ConfereRegistro use fixed positions without testing the size.
        if (campos.size() != int(tabela->size()))
            return NaLinhaLivro(numero, QStringLiteral("registro %1 com %2 campos, esperados %3")
                                            .arg(campos.first())
                                            .arg(campos.size())
                                            .arg(tabela->size()));
        for (size_t c = 0; c < tabela->size(); ++c) {
            const QString achado = ConfereCampo((*tabela)[c], campos[int(c)]);
            if (!achado.isEmpty())
                return NaLinhaLivro(numero,
                                    QStringLiteral("registro %1, ").arg(campos.first()) + achado);
        }
        // Called once for each line that matched its table, in file order, so an override can
        // carry state from one record to the next.
        const QString achado = ConfereRegistro(campos);
        if (!achado.isEmpty())
            return NaLinhaLivro(numero, achado);
        registros.append(campos);
    }

    // Blocks: in order, each from its x001 to its x990 (block 9 to 9999), its count its lines.
    int posicaoBloco = -1;
    // Index of the line that opened the current block, from which its length is counted.
    int inicioBloco = 0;
    const QString primeiro = registros.first().first();
    if (primeiro != QLatin1String("0000"))
        return NaLinhaLivro(1, QStringLiteral("o arquivo não começa pelo registro 0000"));
    // Each line's block: its code's first character, or the block of the line it completes.
    QStringList blocoDaLinha;
    // A completing line copies the block of the line before it, so several in a row all end up in
    // the block of the line they follow.
    for (int i = 0; i < registros.size(); ++i) {
        const QString codigo = registros[i].first();
        if (!complementares_.contains(codigo))
            blocoDaLinha.append(codigo.left(1));
        else if (i == 0)
            return NaLinhaLivro(1,
                                QStringLiteral("registro %1 sem a linha que completa").arg(codigo));
        else
            blocoDaLinha.append(blocoDaLinha[i - 1]);
    }
    for (int i = 0; i < registros.size(); ++i) {
        const QString codigo = registros[i].first();
        const QString &bloco = blocoDaLinha[i];
        // The position in the declared order, or -1 for a block the book does not have. In
        // "0ABCDEH89", block C is 3 and E is 5.
        const int posicao = blocos_.indexOf(bloco);
        if (posicao != posicaoBloco) {
            // Positions may only grow, so a block cannot be opened again after another one. A
            // skipped block passes here and is reported by the search for absent blocks further
            // down.
            if (posicao < posicaoBloco || posicao < 0)
                return NaLinhaLivro(i + 1, QStringLiteral("bloco %1 fora de ordem").arg(bloco));
            // The fault belongs to the line before, whose number counted from 1 is `i`.
            if (i > 0 && !registros[i - 1].first().endsWith(QLatin1String("990")))
                return NaLinhaLivro(i, QStringLiteral("bloco %1 sem encerramento")
                                           .arg(registros[i - 1].first().left(1)));
            // Block 0 is the exception: it opens with 0000, and its 0001 comes later.
            if (!codigo.endsWith(QLatin1String("001")) && codigo != QLatin1String("0000"))
                return NaLinhaLivro(i + 1, QStringLiteral("bloco %1 sem abertura").arg(bloco));
            posicaoBloco = posicao;
            inicioBloco = i;
        }
        // 9990 is left for the end because its count also takes in the 9999 line after it. For the
        // others both ends count: a block opened at index 4 and closed at index 9 must state 6.
        if (codigo.endsWith(QLatin1String("990")) && codigo != QLatin1String("9990")) {
            if (registros[i].value(1).toInt() != i - inicioBloco + 1)
                return NaLinhaLivro(i + 1, QStringLiteral("%1 informa %2 linhas, o bloco tem %3")
                                               .arg(codigo, registros[i].value(1))
                                               .arg(i - inicioBloco + 1));
        }
    }
    if (blocos_.indexOf(blocoDaLinha.last()) != blocos_.size() - 1 ||
        posicaoBloco != blocos_.size() - 1)
        return QStringLiteral("o arquivo não termina no bloco 9");
    // The order check lets a block be missing, so each declared block is looked for here.
    for (int p = 0; p < blocos_.size(); ++p) {
        bool achou = false;
        for (const QString &b : blocoDaLinha)
            achou = achou || b == blocos_.mid(p, 1);
        if (!achou)
            return QStringLiteral("bloco %1 ausente").arg(blocos_.mid(p, 1));
    }

    // Block 9: 9001, the 9900 lines, 9990, 9999 as the file's last lines.
    const int n = registros.size();
    // The size is tested first so that the two last records can be indexed.
    if (n < 4 || registros[n - 1].first() != QLatin1String("9999") ||
        registros[n - 2].first() != QLatin1String("9990"))
        return QStringLiteral("o arquivo não termina com 9990 e 9999");
    int inicio9 = -1;
    for (int i = 0; i < n && inicio9 < 0; ++i)
        if (registros[i].first() == QLatin1String("9001"))
            inicio9 = i;
    if (inicio9 < 0)
        return QStringLiteral("bloco 9 sem o registro 9001");
    // The codes in order of first use and their lines.
    QStringList ordem;
    // The whole file is counted, block 9 included, so 9001, 9900, 9990 and 9999 need their own
    // 9900 lines too.
    QHash<QString, int> contagem;
    for (const QStringList &r : registros) {
        // Must come before the increment, which inserts the code.
        if (!contagem.contains(r.first()))
            ordem.append(r.first());
        ++contagem[r.first()];
    }
    QStringList listados;
    // Runs from the line after 9001 up to the one before 9990; nothing but 9900 may stand there.
    for (int i = inicio9 + 1; i < n - 2; ++i) {
        if (registros[i].first() != QLatin1String("9900"))
            return NaLinhaLivro(
                i + 1, QStringLiteral("registro %1 entre os 9900").arg(registros[i].first()));
        listados.append(registros[i].value(1));
    }
    // One comparison of the lists catches a code that is absent, repeated, unknown or out of
    // order.
    if (listados != ordem)
        return QStringLiteral("os 9900 listam %1; esperado %2 (um por registro, na ordem de uso)")
            .arg(listados.join(QLatin1Char(',')), ordem.join(QLatin1Char(',')));
    // The 9900 line about 9900 counts itself: in a file with 12 different codes there are 12 such
    // lines, and it must state 12.
    for (int i = inicio9 + 1; i < n - 2; ++i)
        if (registros[i].value(2).toInt() != contagem.value(registros[i].value(1)))
            return NaLinhaLivro(i + 1,
                                QStringLiteral("9900 de %1 informa %2 linhas, o arquivo tem %3")
                                    .arg(registros[i].value(1), registros[i].value(2))
                                    .arg(contagem.value(registros[i].value(1))));
    // Counts from 9001 to the end, 9999 included: with 50 lines and 9001 at index 40, the value is
    // 10.
    if (registros[n - 2].value(1).toInt() != n - inicio9)
        return NaLinhaLivro(n - 1, QStringLiteral("9990 informa %1 linhas, o bloco 9 tem %2")
                                       .arg(registros[n - 2].value(1))
                                       .arg(n - inicio9));
    if (registros[n - 1].value(1).toInt() != n)
        return NaLinhaLivro(n, QStringLiteral("9999 informa %1 linhas, o arquivo tem %2")
                                   .arg(registros[n - 1].value(1))
                                   .arg(n));
    return QString();
}

// The period is kept to be compared with the header. `tare` lengthens the document tables, and
// since the field count must match exactly, a file of one layout fails under the other.
TValidadorLivroEletronico::TValidadorLivroEletronico(const QDate &inicio, const QDate &fim,
                                                     bool tare)
    : TValidadorLivroPipe(QStringLiteral("0ABCDEH89")), inicio_(inicio), fim_(fim)
{
    const TCampoPipe reg{"REG", 'T'};
    const TCampoPipe vazio{"vazio", 'E'};
    const auto fixo = [](const char *nome, const char *valor) {
        return TCampoPipe{nome, 'F', valor};
    };
    const auto texto = [](const char *nome) { return TCampoPipe{nome, 'X'}; };
    const TCampoPipe qtd{"quantidade de linhas", 'N'};
    // ConfereRegistro reads fields by position, here the two dates at indexes 5 and 6. Adding or
    // moving a field in a table means revising the indexes used there.
    DefineRegistro(QStringLiteral("0000"), {reg,
                                            fixo("LFPD", "LFPD"),
                                            fixo("versão", "002"),
                                            vazio,
                                            {"finalidade", 'N'},
                                            {"data inicial", 'D'},
                                            {"data final", 'D'},
                                            fixo("0", "0"),
                                            fixo("0", "0"),
                                            texto("nome"),
                                            {"CNPJ", 'n'},
                                            vazio,
                                            vazio,
                                            {"UF", 'U'},
                                            texto("inscrição estadual"),
                                            {"município", 'N'},
                                            vazio,
                                            fixo("0", "0")});
    DefineRegistrosDoContribuinte();
    DefineRegistro(QStringLiteral("0020"), {reg, fixo("benefício", "DF001"), vazio});
    DefineRegistro(QStringLiteral("0150"), {reg,
                                            {"código", 'C', nullptr, 11},
                                            texto("nome"),
                                            fixo("país", "01058"),
                                            {"CNPJ", 'n'},
                                            {"CPF", 'n'},
                                            vazio,
                                            vazio,
                                            texto("UF"),
                                            texto("inscrição estadual"),
                                            vazio,
                                            {"município", 'n'},
                                            vazio,
                                            vazio});
    DefineRegistro(QStringLiteral("0175"), {reg,
                                            {"CEP", 'C', nullptr, 8},
                                            texto("endereço"),
                                            vazio,
                                            vazio,
                                            texto("bairro"),
                                            fixo("caixa postal", "00000000"),
                                            vazio,
                                            texto("fone"),
                                            texto("fax")});
    DefineRegistro(
        QStringLiteral("0200"),
        {reg, {"código do item", 'C', nullptr, 10}, texto("descrição"), texto("gênero"), vazio});
    DefineRegistro(QStringLiteral("0400"), {reg, {"código", 'N'}, texto("descrição")});
    DefineRegistro(QStringLiteral("0450"), {reg, {"código", 'C', nullptr, 3}, texto("texto")});
    DefineRegistro(QStringLiteral("0990"), {reg, qtd});
    for (const char *bloco : {"A", "B"}) {
        DefineRegistro(QLatin1String(bloco) + QStringLiteral("001"),
                       {reg, fixo("indicador", "1"), {"município", 'N'}});
        DefineRegistro(QLatin1String(bloco) + QStringLiteral("990"), {reg, qtd});
    }
    for (const char *bloco : {"C", "E"}) {
        DefineRegistro(QLatin1String(bloco) + QStringLiteral("001"), {reg, {"indicador", 'N'}});
        DefineRegistro(QLatin1String(bloco) + QStringLiteral("990"), {reg, qtd});
    }
    for (const char *bloco : {"D", "H"}) {
        DefineRegistro(QLatin1String(bloco) + QStringLiteral("001"), {reg, fixo("indicador", "1")});
        DefineRegistro(QLatin1String(bloco) + QStringLiteral("990"), {reg, qtd});
    }
    DefineRegistro(QStringLiteral("H020"), {reg, {"data do inventário", 'D'}, {"valor", 'V'}});
    // Block C; the TARE book declares its added fields in C005.
    const TCampoPipe dinheiro{"valor", 'V'};
    DefineRegistro(QStringLiteral("C005"),
                   {reg, fixo("UF", "DF"), {"registro", 'X'}, {"posição", 'N'}, {"campos", 'N'}});
    std::vector<TCampoPipe> c020{reg,
                                 {"tipo da operação", 'N'},
                                 {"emitente", 'N'},
                                 {"participante", 'n'},
                                 fixo("modelo", "55"),
                                 {"situação", 'N'},
                                 texto("série"),
                                 {"número", 'N'},
                                 {"emissão", 'D'},
                                 {"entrada/saída", 'D'},
                                 {"operação", 'N'},
                                 dinheiro,
                                 {"pagamento", 'N'}};
    // `c` is the field's position counted from 1, the code being field 1; the list above ends at
    // 13. With the empty field after the loop, the plain record has 25 fields.
    for (int c = 14; c <= 24; ++c)
        c020.push_back(c == 16 ? TCampoPipe{"frete", 'N'} : dinheiro);
    c020.push_back(vazio);
    std::vector<TCampoPipe> c300{reg,
                                 {"linha", 'N'},
                                 {"item", 'C', nullptr, 10},
                                 {"valor unitário", 'Q'},
                                 {"quantidade", 'Q'},
                                 texto("unidade"),
                                 dinheiro,
                                 dinheiro,
                                 fixo("movimentação", "0"),
                                 vazio,
                                 vazio,
                                 vazio,
                                 texto("CST"),
                                 {"CFOP", 'N'}};
    // Continues after the 14 fields above, up to 24, with field 21 empty.
    for (int c = 15; c <= 24; ++c)
        c300.push_back(c == 21 ? vazio : dinheiro);
    // The added fields go last, giving 26 fields in C020 and 27 in C300, and must be in place
    // before the vectors are moved into the tables.
    if (tare) {
        c020.push_back(fixo("TARE", "1"));
        c300.push_back(fixo("TARE", "1"));
        c300.push_back({"item da nota", 'n'});
        c300.push_back(dinheiro);
    }
    // Block E.
    std::vector<TCampoPipe> e020{reg,
                                 {"tipo da operação", 'N'},
                                 fixo("emitente", "0"),
                                 {"participante", 'N'},
                                 fixo("modelo", "01"),
                                 fixo("situação", "00"),
                                 texto("série"),
                                 {"número", 'N'},
                                 {"emissão", 'D'},
                                 vazio,
                                 {"entrada/saída", 'D'}};
    // Fields 12 to 23, of which 17 is a fixed code; the empty field after them makes 24.
    // ConfereLancamento reads its amounts from this range.
    for (int c = 12; c <= 23; ++c)
        e020.push_back(c == 17 ? fixo("código", "00") : dinheiro);
    e020.push_back(vazio);
    DefineRegistro(QStringLiteral("E020"), std::move(e020));
    DefineRegistro(QStringLiteral("E025"), {reg,
                                            {"CFOP", 'N'},
                                            dinheiro,
                                            dinheiro,
                                            dinheiro,
                                            dinheiro,
                                            dinheiro,
                                            vazio,
                                            dinheiro,
                                            vazio,
                                            dinheiro,
                                            dinheiro,
                                            vazio,
                                            vazio});
    DefineRegistro(QStringLiteral("E300"), {reg, {"início", 'D'}, {"fim", 'D'}});
    DefineRegistro(
        QStringLiteral("E310"),
        {reg, {"CFOP", 'N'}, dinheiro, dinheiro, dinheiro, dinheiro, dinheiro, dinheiro, dinheiro});
    DefineRegistro(QStringLiteral("E340"), {reg,
                                            {"código", 'C', nullptr, 3},
                                            dinheiro,
                                            vazio,
                                            vazio,
                                            fixo("indicador", "0"),
                                            texto("descrição"),
                                            {"código", 'C', nullptr, 3}});
    DefineRegistro(QStringLiteral("E350"), {reg,
                                            {"código", 'C', nullptr, 3},
                                            dinheiro,
                                            {"vencimento", 'D'},
                                            {"receita", 'N'},
                                            texto("UF"),
                                            vazio,
                                            fixo("indicador", "0"),
                                            texto("descrição"),
                                            fixo("ajuste", "000")});
    std::vector<TCampoPipe> e360{reg};
    // With the code at index 0, value k of the settlement sits at index k, which its arithmetic
    // check relies on.
    for (int c = 1; c <= 21; ++c)
        e360.push_back(dinheiro);
    DefineRegistro(QStringLiteral("E360"), std::move(e360));
    DefineRegistro(QStringLiteral("C020"), std::move(c020));
    DefineRegistro(QStringLiteral("C300"), std::move(c300));
    DefineRegistro(QStringLiteral("8001"), {reg, fixo("indicador", "1"), fixo("UF", "DF")});
    DefineRegistro(QStringLiteral("8990"), {reg, qtd});
    DefineRegistro(QStringLiteral("9001"), {reg, fixo("indicador", "0")});
    DefineRegistro(QStringLiteral("9900"), {reg, {"registro", 'X'}, qtd});
    DefineRegistro(QStringLiteral("9990"), {reg, qtd});
    DefineRegistro(QStringLiteral("9999"), {reg, qtd});
}

// Works in two steps: first the period and the codes a record declares or refers to, then the
// sums. An E025 adds to the open entry; any other record first closes that entry and then does its
// own part.
QString TValidadorLivroEletronico::ConfereRegistro(const QStringList &campos)
{
    const QString &codigo = campos.first();
    if (codigo == QLatin1String("0000")) {
        // A new file starts here. An entry left open by an earlier reading that stopped halfway
        // must be dropped before ConfereLancamento runs below.
        participantes_.clear();
        itens_.clear();
        lancamento_.clear();
        if (campos[5] != inicio_.toString(QStringLiteral("ddMMyyyy")) ||
            campos[6] != fim_.toString(QStringLiteral("ddMMyyyy")))
            return QStringLiteral("o período do registro 0000 (%1 a %2) não é o do arquivo")
                .arg(campos[5], campos[6]);
    } else if (codigo == QLatin1String("0150")) {
        participantes_.insert(campos[1].toLongLong());
    } else if (codigo == QLatin1String("0200")) {
        // Kept as text, unlike the participants, so a C300 must write the item with the same
        // padding as its 0200.
        itens_.insert(campos[1]);
    } else if (codigo == QLatin1String("C020")) {
        // The plain book pads the code, the TARE book writes it as stored: compared as numbers.
        if (!campos[3].isEmpty() && !participantes_.contains(campos[3].toLongLong()))
            return QStringLiteral("participante %1 do documento %2 ausente do 0150")
                .arg(campos[3], campos[7]);
    } else if (codigo == QLatin1String("C300")) {
        if (!itens_.contains(campos[2]))
            return QStringLiteral("item %1 ausente do 0200").arg(campos[2]);
    }
    // Returns before the entry is closed, so that several E025 lines can add to the same E020. One
    // that comes after some other record finds no open entry and is refused.
    if (codigo == QLatin1String("E025")) {
        if (lancamento_.isEmpty())
            return QStringLiteral("E025 sem E020");
        // E025 fields 3, 4, 6, 7, 9, 11, 12 against E020 fields 12, 13, 14, 15, 18, 20, 21.
        int k = 0;
        // The order of this list is the link to ConfereLancamento: field 3 adds to sum 0, compared
        // there with E020 field 12, and so on through the seven. Change both lists together.
        for (const int c : {3, 4, 6, 7, 9, 11, 12})
            parciais_[k++] += CentavosLivro(campos[c - 1]);
        return QString();
    }
    // Must run before a new E020 replaces the open one. Valida adds the number of the current line
    // to this finding, not that of the E020, which is why the message names the document.
    const QString achado = ConfereLancamento();
    if (!achado.isEmpty())
        return achado;
    if (codigo == QLatin1String("0000")) {
        contabilLancamentos_ = contabilCFOP_ = 0;
    } else if (codigo == QLatin1String("E020")) {
        lancamento_ = campos;
        // Starting from zeros, an E020 with no E025 after it passes only if its seven compared
        // fields are zero.
        parciais_.assign(7, 0);
        contabilLancamentos_ += CentavosLivro(campos[11]);
    } else if (codigo == QLatin1String("E310")) {
        contabilCFOP_ += CentavosLivro(campos[2]);
    } else if (codigo == QLatin1String("E990") && contabilCFOP_ != contabilLancamentos_) {
        // The comparison above is made in cents; the division serves just the message.
        return QStringLiteral("E310 soma %1 de valor contábil, os E020 somam %2")
            .arg(ValorLivro(contabilCFOP_ / 100.0), ValorLivro(contabilLancamentos_ / 100.0));
    } else if (codigo == QLatin1String("E360")) {
        // Value k is field k + 1.
        std::vector<qint64> v(22, 0);
        // Index 0 stays unused, so the indexes below match the numbers in the messages. Values 15
        // to 21 are read but not compared.
        for (int k = 1; k <= 21; ++k)
            v[size_t(k)] = CentavosLivro(campos[k]);
        if (v[4] != v[1] + v[2] + v[3])
            return QStringLiteral("E360: 04 difere de 01 + 02 + 03");
        if (v[8] != v[5] + v[6] + v[7])
            return QStringLiteral("E360: 08 difere de 05 + 06 + 07");
        if (v[10] != v[8] + v[9])
            return QStringLiteral("E360: 10 difere de 08 + 09");
        // The difference goes to one side and the other is zero: with 10 at 300,00 and 04 at
        // 250,00, 11 is 50,00 and 12 is 0,00; swapped, 12 is 50,00. The type is spelled out
        // because the literal 0 is an int.
        if (v[11] != std::max<qint64>(v[10] - v[4], 0) ||
            v[12] != std::max<qint64>(v[4] - v[10], 0))
            return QStringLiteral("E360: 11 e 12 não são o saldo entre 10 e 04");
        // No floor at zero here: 14 must be negative when 13 is larger than 12.
        if (v[14] != v[12] - v[13])
            return QStringLiteral("E360: 14 difere de 12 - 13");
    }
    return QString();
}

// Compares the seven sums with the entry's own fields and reports the first that differs.
QString TValidadorLivroEletronico::ConfereLancamento()
{
    if (lancamento_.isEmpty())
        return QString();
    // Takes the entry and empties the member in one step, so it is checked once, whatever the
    // outcome.
    const QStringList lancamento = std::exchange(lancamento_, QStringList());
    int k = 0;
    for (const int c : {12, 13, 14, 15, 18, 20, 21}) {
        if (CentavosLivro(lancamento[c - 1]) != parciais_[size_t(k)])
            return QStringLiteral("E025 do lançamento %1 somam %2 no campo %3, o E020 informa %4")
                .arg(lancamento[7], ValorLivro(parciais_[size_t(k)] / 100.0))
                .arg(c)
                .arg(lancamento[c - 1]);
        ++k;
    }
    return QString();
}
