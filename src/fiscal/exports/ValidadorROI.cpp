/*
 * Checks a fixed-width file record by record against layouts declared in the constructor. The base
 * class splits the lines into fields; ConfereRegistro then applies the rules that depend on order,
 * on literal values and on running counts, and ConfereArquivo covers what can be known just at the
 * end. The counters link the two: Inicia must clear them before the first line, and record 90 is
 * compared with the counts gathered up to it. A check answers with an empty string when it finds
 * nothing, otherwise with the first problem met.
 */
#include "fiscal/exports/ValidadorROI.h"

namespace {

// The field widths of each layout below add up to this number, so widening one field means
// narrowing another in the same record.
constexpr int LarguraArquivoROI = 126;

// Records 50, 52 and 53: type, party, registration, date, state, model, series, number, CFOP.
std::vector<TCampoLayout> CamposNotaROI(std::initializer_list<TCampoLayout> resto)
{
    // These nine fields take 55 bytes, leaving 71 for `resto`. Being shared, they also make the
    // first field of `resto` index 9 in the records built here.
    std::vector<TCampoLayout> campos = {
        {"tipo", 2, 'T'},  {"CNPJ", 14, 'X'},  {"inscrição estadual", 14, 'X'},
        {"data", 8, 'P'},  {"UF", 2, 'U'},     {"modelo", 2, 'N'},
        {"série", 3, 'X'}, {"número", 6, 'N'}, {"CFOP", 4, 'N'}};
    campos.insert(campos.end(), resto);
    return campos;
}

// A field the layout fixes, as its text must read; empty when it does.
QString ConfereFixo(const QString &registro, const char *nome, const QString &lido,
                    const QString &esperado)
{
    if (lido == esperado)
        return QString();
    // One arg call with all four texts replaces the markers in a single pass, so a "%1" inside the
    // text read from the file is not taken for a marker.
    return QStringLiteral("registro %1, campo \"%2\": \"%3\" onde o leiaute pede \"%4\".")
        .arg(registro, QString::fromUtf8(nome), lido, esperado);
}

} // namespace

TValidadorROI::TValidadorROI(const QDate &inicio, const QDate &fim)
    : TValidadorLarguraFixa(LarguraArquivoROI)
{
    // The period set here is the one record 10 is compared with through Inicio() and Fim().
    DefinePeriodo(inicio, fim);
    DefineRegistro("10", {{"tipo", 2, 'T'},
                          {"CNPJ", 14, 'X'},
                          {"inscrição estadual", 14, 'X'},
                          {"razão social", 35, 'X'},
                          {"município", 30, 'X'},
                          {"UF", 2, 'U'},
                          {"fax", 10, 'N'},
                          {"data inicial", 8, 'P'},
                          {"data final", 8, 'P'},
                          {"código", 2, 'N'},
                          {"finalidade", 1, 'N'}});
    DefineRegistro("11", {{"tipo", 2, 'T'},
                          {"logradouro", 34, 'X'},
                          {"número", 5, 'N'},
                          {"complemento", 22, 'B'},
                          {"bairro", 15, 'X'},
                          {"CEP", 8, 'N'},
                          {"nome do contato", 28, 'X'},
                          {"telefone", 12, 'N'}});
    DefineRegistro("50", CamposNotaROI({{"contribuinte", 1, 'X'},
                                        {"valor total", 13, 'N'},
                                        {"base de cálculo do ICMS", 13, 'N'},
                                        {"valor do ICMS", 13, 'N'},
                                        {"isenta ou não tributada", 13, 'N'},
                                        {"outras", 13, 'N'},
                                        {"alíquota", 4, 'N'},
                                        {"branco", 1, 'B'}}));
    // Index 9 is the rate in this record, not the "contribuinte" flag of 50 and 53, which is why
    // ConfereRegistro leaves 52 out of that test.
    DefineRegistro("52", CamposNotaROI({{"alíquota", 4, 'N'},
                                        {"valor total", 13, 'N'},
                                        {"base de cálculo do ICMS", 13, 'N'},
                                        {"valor do ICMS", 13, 'N'},
                                        {"modelo da nota devolvida", 2, 'N'},
                                        {"série devolvida", 3, 'X'},
                                        {"número devolvido", 6, 'N'},
                                        {"CFOP devolvido", 4, 'N'},
                                        {"alíquota devolvida", 4, 'N'},
                                        {"brancos", 9, 'B'}}));
    DefineRegistro("53", CamposNotaROI({{"contribuinte", 1, 'X'},
                                        {"base de cálculo do ICMS ST", 13, 'N'},
                                        {"ICMS retido", 13, 'N'},
                                        {"despesas acessórias", 13, 'N'},
                                        {"brancos", 31, 'B'}}));
    DefineRegistro("54", {{"tipo", 2, 'T'},
                          {"CNPJ", 14, 'X'},
                          {"modelo", 2, 'N'},
                          {"série", 3, 'X'},
                          {"número", 6, 'N'},
                          {"CFOP", 4, 'N'},
                          {"CST", 3, 'X'},
                          {"número do item", 3, 'N'},
                          {"código do item", 2, 'X'},
                          {"código do produto", 12, 'X'},
                          {"quantidade", 11, 'N'},
                          {"valor do produto", 12, 'N'},
                          {"desconto", 12, 'N'},
                          {"base de cálculo do ICMS", 12, 'N'},
                          {"base de cálculo do ICMS ST", 12, 'N'},
                          {"valor do IPI", 12, 'N'},
                          {"alíquota do ICMS", 4, 'N'}});
    // The dates use 'D' rather than the 'P' of the other records: they must be valid but are not
    // tied to the period.
    DefineRegistro("75", {{"tipo", 2, 'T'},
                          {"data inicial", 8, 'D'},
                          {"data final", 8, 'D'},
                          {"código do produto", 12, 'X'},
                          {"NCM", 8, 'B'},
                          {"descrição", 53, 'X'},
                          {"unidade", 6, 'X'},
                          {"item", 2, 'X'},
                          {"CST", 3, 'X'},
                          {"IPI", 4, 'N'},
                          {"alíquota do ICMS", 4, 'N'},
                          {"redução da base", 4, 'N'},
                          {"preço", 12, 'N'}});
    // From index 3 on, a type and its total alternate for seven types, up to index 16.
    // ConfereRegistro relies on this arrangement to compute the indexes.
    DefineRegistro(
        "90", {{"tipo", 2, 'T'},        {"CNPJ", 14, 'X'},       {"inscrição estadual", 14, 'X'},
               {"tipo 10", 2, 'N'},     {"total 10", 8, 'N'},    {"tipo 11", 2, 'N'},
               {"total 11", 8, 'N'},    {"tipo 50", 2, 'N'},     {"total 50", 8, 'N'},
               {"tipo 52", 2, 'N'},     {"total 52", 8, 'N'},    {"tipo 53", 2, 'N'},
               {"total 53", 8, 'N'},    {"tipo 54", 2, 'N'},     {"total 54", 8, 'N'},
               {"tipo 75", 2, 'N'},     {"total 75", 8, 'N'},    {"zeros", 17, 'N'},
               {"total geral", 8, 'N'}, {"registros 90", 1, 'N'}});
}

void TValidadorROI::Inicia()
{
    // A leftover count or a linha90_ still set from an earlier file would make the next one fail.
    linhasPorTipo_.clear();
    ultimoTipo_ = 0;
    linha90_ = 0;
    linhas_ = 0;
}

// Runs the order checks first and counts the line after they pass, then tests the fields
// particular to the type. The field indexes start at 0 with the type itself.
QString TValidadorROI::ConfereRegistro(const QByteArray &tipo, const QStringList &campos)
{
    const QString registro = QString::fromLatin1(tipo);
    const int numero = registro.toInt();
    ++linhas_;
    // Also refuses a second record 90, since the first one has set linha90_.
    if (linha90_ != 0)
        return QStringLiteral("registro %1 depois do registro 90.").arg(registro);
    if ((linhas_ == 1) != (numero == 10) || (linhas_ == 2) != (numero == 11))
        return QStringLiteral("o registro 10 deve ser a primeira linha e o 11 a segunda; a linha "
                              "%1 é do tipo %2.")
            .arg(LinhaAtual())
            .arg(registro);
    // Equal types may follow one another and types may be missing, but a 50 after a 54 is refused.
    if (numero < ultimoTipo_)
        return QStringLiteral("registro %1 depois de um registro %2.")
            .arg(registro)
            .arg(ultimoTipo_);
    ultimoTipo_ = numero;
    ++linhasPorTipo_[registro];
    QString achado;
    if (numero == 10) {
        achado = ConfereFixo(registro, "data inicial", campos[7], Inicio().toString(u"yyyyMMdd"));
        if (achado.isEmpty())
            achado = ConfereFixo(registro, "data final", campos[8], Fim().toString(u"yyyyMMdd"));
        if (achado.isEmpty())
            achado = ConfereFixo(registro, "código", campos[9], QStringLiteral("00"));
        // The field is one character wide, so searching "145" tests for one of the three digits.
        // The expected text "1, 4 ou 5" can't equal one character, so ConfereFixo is sure to
        // return the message.
        if (achado.isEmpty() && !QStringLiteral("145").contains(campos[10]))
            achado = ConfereFixo(registro, "finalidade", campos[10], QStringLiteral("1, 4 ou 5"));
    } else if (numero == 11) {
        achado = ConfereFixo(registro, "número", campos[2], QStringLiteral("00000"));
    } else if (numero == 50 || numero == 53) {
        if (campos[9] != QLatin1String("C") && campos[9] != QLatin1String("F"))
            achado = ConfereFixo(registro, "contribuinte", campos[9], QStringLiteral("C ou F"));
    } else if (numero == 54) {
        achado = ConfereFixo(registro, "desconto", campos[12], QStringLiteral("000000000000"));
        // toInt gives 0 for text that isn't a number, so that fails here as "000" does.
        if (achado.isEmpty() && campos[7].toInt() < 1)
            achado = ConfereFixo(registro, "número do item", campos[7], QStringLiteral("001…"));
    } else if (numero == 90) {
        // Recorded before the totals are compared; a value other than 0 is what marks the 90 as
        // seen.
        linha90_ = LinhaAtual();
        const char *tipos[] = {"10", "11", "50", "52", "53", "54", "75"};
        // Starts with the single 10, the single 11 and the 90 itself. With 12 lines of type 50, 30
        // of 54 and 8 of 75 the total is 53, expected as "00000053".
        int total = 3;
        for (int i = 0; i < 7 && achado.isEmpty(); ++i) {
            const QString t = QString::fromLatin1(tipos[i]);
            const QByteArray nome = "tipo " + QByteArray(tipos[i]);
            // The pair for entry i sits at 3 + 2i and 4 + 2i: type 50 is entry 2, so its code is
            // field 7 and its total field 8.
            achado = ConfereFixo(registro, nome.constData(), campos[3 + 2 * i], t);
            // A type without lines counts 0 and its pair must still be there, with "00000000" as
            // total. Records 10 and 11 are fixed at 1, which the order check has already ensured.
            const int contagem = i < 2 ? 1 : linhasPorTipo_.value(t);
            if (achado.isEmpty())
                achado = ConfereFixo(registro, ("total " + QByteArray(tipos[i])).constData(),
                                     campos[4 + 2 * i],
                                     QStringLiteral("%1").arg(contagem, 8, 10, QLatin1Char('0')));
            if (i >= 2)
                total += contagem;
        }
        if (achado.isEmpty())
            achado = ConfereFixo(registro, "total geral", campos[18],
                                 QStringLiteral("%1").arg(total, 8, 10, QLatin1Char('0')));
        if (achado.isEmpty())
            achado = ConfereFixo(registro, "registros 90", campos[19], QStringLiteral("1"));
    }
    return achado;
}

QString TValidadorROI::ConfereArquivo()
{
    // Needed for files that stop early: an empty one, or one holding just the 10, gives
    // ConfereRegistro no line on which to report what is absent.
    if (linhasPorTipo_.value(QStringLiteral("10")) != 1 ||
        linhasPorTipo_.value(QStringLiteral("11")) != 1)
        return QStringLiteral("o arquivo deve ter um registro 10 e um registro 11.");
    if (linha90_ == 0)
        return QStringLiteral("falta o registro 90.");
    return QString();
}
