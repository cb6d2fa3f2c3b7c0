/*
 * Checks SINTEGRA text files: fixed-width layouts are declared once in the constructor, and rules
 * across fields and across lines sit on top of them. ConfereRegistro takes the records one by one
 * in file order, checks each and stores line counts, note keys and product codes. ConfereArquivo
 * then runs after the last record and compares what was stored: items against notes, products
 * against descriptions, and the closing record against the real counts. Inicia clears that shared
 * state and has to run before each file. Both checks return an empty string for success, otherwise
 * the message of the first rule broken.
 */
#include "fiscal/sintegra/ValidadorSintegra.h"

namespace {

// The field widths of each layout below add up to this number, so widening a field means taking
// the same amount from another, such as a "brancos" filler.
constexpr int LarguraSintegra = 126;

// Records 50 and 53: the note's fields 1 to 10, then `resto`.
std::vector<TCampoLayout> CamposNotaSintegra(std::initializer_list<TCampoLayout> resto)
{
    // These ten fields take 56 characters, which leaves 70 for `resto`. They fill indexes 0 to 9,
    // so the first field of `resto` is campos[10]; ConfereRegistro depends on that when it reads
    // the situation at 16 or 13.
    std::vector<TCampoLayout> campos = {
        {"tipo", 2, 'T'},    {"CNPJ", 14, 'N'},  {"inscrição estadual", 14, 'X'},
        {"data", 8, 'P'},    {"UF", 2, 'U'},     {"modelo", 2, 'N'},
        {"série", 3, 'X'},   {"número", 6, 'N'}, {"CFOP", 4, 'N'},
        {"emitente", 1, 'X'}};
    campos.insert(campos.end(), resto);
    return campos;
}

// Records 60M to 60I: type, subtype, the day and the printer's serial, then `resto`.
std::vector<TCampoLayout> CamposECFSintegra(std::initializer_list<TCampoLayout> resto)
{
    // The shared part is 31 characters wide, leaving 95 for `resto`, whose first field lands at
    // index 4.
    std::vector<TCampoLayout> campos = {
        {"tipo", 2, 'T'}, {"subtipo", 1, 'X'}, {"data", 8, 'P'}, {"número de série", 20, 'X'}};
    campos.insert(campos.end(), resto);
    return campos;
}

// The note a record 50 or 54 line belongs to: CNPJ, model, series and number.
QString NotaSintegra(const QString &cnpj, const QString &modelo, const QString &serie,
                     const QString &numero)
{
    // CFOP is left out of the key, so several 50 lines of one note collapse into one entry. The
    // values are joined exactly as received, so both records must write model, series and number
    // the same way to match.
    return cnpj + QLatin1Char('|') + modelo + QLatin1Char('|') + serie + QLatin1Char('|') + numero;
}

// Keeps the first line a key was seen at.
void PrimeiraLinha(QHash<QString, int> &linhas, const QString &chave, int linha)
{
    if (!linhas.contains(chave))
        linhas.insert(chave, linha);
}

} // namespace

// Registers the period and one layout per record type. The order of the fields is a contract with
// ConfereRegistro, which reads them by position and not by name: inserting a field shifts the
// indexes after it.
TValidadorSintegra::TValidadorSintegra(const QDate &inicio, const QDate &fim)
    : TValidadorLarguraFixa(LarguraSintegra)
{
    DefinePeriodo(inicio, fim);
    DefineRegistro("10", {{"tipo", 2, 'T'},
                          {"CNPJ", 14, 'N'},
                          {"inscrição estadual", 14, 'N'},
                          {"razão social", 35, 'X'},
                          {"município", 30, 'X'},
                          {"UF", 2, 'U'},
                          {"fax", 10, 'N'},
                          {"data inicial", 8, 'D'},
                          {"data final", 8, 'D'},
                          {"código do convênio", 1, 'N'},
                          {"código da natureza das operações", 1, 'N'},
                          {"código da finalidade", 1, 'N'}});
    DefineRegistro("11", {{"tipo", 2, 'T'},
                          {"logradouro", 34, 'X'},
                          {"número", 5, 'N'},
                          {"complemento", 22, 'X'},
                          {"bairro", 15, 'X'},
                          {"CEP", 8, 'N'},
                          {"nome do contato", 28, 'X'},
                          {"telefone", 12, 'N'}});
    DefineRegistro("50", CamposNotaSintegra({{"valor total", 13, 'N'},
                                             {"base de cálculo do ICMS", 13, 'N'},
                                             {"valor do ICMS", 13, 'N'},
                                             {"isenta ou não tributada", 13, 'N'},
                                             {"outras", 13, 'N'},
                                             {"alíquota", 4, 'N'},
                                             {"situação", 1, 'X'}}));
    DefineRegistro("53", CamposNotaSintegra({{"base de cálculo do ICMS ST", 13, 'N'},
                                             {"ICMS retido", 13, 'N'},
                                             {"despesas acessórias", 13, 'N'},
                                             {"situação", 1, 'X'},
                                             {"código da antecipação", 1, 'X'},
                                             {"brancos", 29, 'B'}}));
    // This layout has no state registration, date or UF before the model, so the note's key is at
    // indexes 1 to 4 here but at 1, 5, 6 and 7 in record 50.
    DefineRegistro("54", {{"tipo", 2, 'T'},
                          {"CNPJ", 14, 'N'},
                          {"modelo", 2, 'N'},
                          {"série", 3, 'X'},
                          {"número", 6, 'N'},
                          {"CFOP", 4, 'N'},
                          {"CST", 3, 'X'},
                          {"número do item", 3, 'N'},
                          {"código do produto", 14, 'X'},
                          {"quantidade", 11, 'N'},
                          {"valor do produto", 12, 'N'},
                          {"desconto ou despesa acessória", 12, 'N'},
                          {"base de cálculo do ICMS", 12, 'N'},
                          {"base de cálculo do ICMS ST", 12, 'N'},
                          {"valor do IPI", 12, 'N'},
                          {"alíquota do ICMS", 4, 'N'}});
    // Type 60 is registered under three characters because each subtype has its own layout.
    // ConfereRegistro cuts the key back to "60" for ordering and counting, and uses the full key
    // only to find the product code.
    DefineRegistro("60M", CamposECFSintegra({{"número de ordem", 3, 'N'},
                                             {"modelo do documento", 2, 'X'},
                                             {"contador inicial", 6, 'N'},
                                             {"contador final", 6, 'N'},
                                             {"contador de reduções Z", 6, 'N'},
                                             {"contador de reinício", 3, 'N'},
                                             {"venda bruta", 16, 'N'},
                                             {"totalizador geral", 16, 'N'},
                                             {"brancos", 37, 'B'}}));
    DefineRegistro("60A", CamposECFSintegra({{"situação tributária", 4, 'X'},
                                             {"valor acumulado", 12, 'N'},
                                             {"brancos", 79, 'B'}}));
    // The product code comes first after the shared fields, at index 4; in 60I three fields
    // precede it, which puts it at index 7.
    DefineRegistro("60D", CamposECFSintegra({{"código do produto", 14, 'X'},
                                             {"quantidade", 13, 'N'},
                                             {"valor", 16, 'N'},
                                             {"base de cálculo do ICMS", 16, 'N'},
                                             {"situação tributária", 4, 'X'},
                                             {"valor do ICMS", 13, 'N'},
                                             {"brancos", 19, 'B'}}));
    DefineRegistro("60I", CamposECFSintegra({{"modelo do documento", 2, 'X'},
                                             {"número de ordem do documento", 6, 'N'},
                                             {"número do item", 3, 'N'},
                                             {"código do produto", 14, 'X'},
                                             {"quantidade", 13, 'N'},
                                             {"valor", 13, 'N'},
                                             {"base de cálculo do ICMS", 12, 'N'},
                                             {"situação tributária", 4, 'X'},
                                             {"valor do ICMS", 12, 'N'},
                                             {"brancos", 16, 'B'}}));
    DefineRegistro("70", {{"tipo", 2, 'T'},
                          {"CNPJ", 14, 'N'},
                          {"inscrição estadual", 14, 'X'},
                          {"data", 8, 'P'},
                          {"UF", 2, 'U'},
                          {"modelo", 2, 'N'},
                          {"série", 1, 'X'},
                          {"subsérie", 2, 'X'},
                          {"número", 6, 'N'},
                          {"CFOP", 4, 'N'},
                          {"valor total", 13, 'N'},
                          {"base de cálculo do ICMS", 14, 'N'},
                          {"valor do ICMS", 14, 'N'},
                          {"isenta ou não tributada", 14, 'N'},
                          {"outras", 14, 'N'},
                          {"modalidade do frete", 1, 'X'},
                          {"situação", 1, 'X'}});
    DefineRegistro("74", {{"tipo", 2, 'T'},
                          {"data do inventário", 8, 'D'},
                          {"código do produto", 14, 'X'},
                          {"quantidade", 13, 'N'},
                          {"valor total", 13, 'N'},
                          {"código de posse", 1, 'N'},
                          {"CNPJ do possuidor", 14, 'N'},
                          {"inscrição estadual do possuidor", 14, 'X'},
                          {"UF do possuidor", 2, 'U'},
                          {"brancos", 45, 'B'}});
    DefineRegistro("75", {{"tipo", 2, 'T'},
                          {"data inicial", 8, 'D'},
                          {"data final", 8, 'D'},
                          {"código do produto", 14, 'X'},
                          {"NCM", 8, 'X'},
                          {"descrição", 53, 'X'},
                          {"unidade", 6, 'X'},
                          {"alíquota do IPI", 5, 'N'},
                          {"alíquota do ICMS", 4, 'N'},
                          {"redução da base de cálculo do ICMS", 5, 'N'},
                          {"base de cálculo do ICMS ST", 13, 'N'}});
    // The 90 characters of "totais" hold nine blocks of ten, which ConfereRegistro takes apart.
    // CNPJ is declared 'X' here but 'N' in record 10, so ConfereArquivo evens out the two forms
    // before comparing them.
    DefineRegistro("90", {{"tipo", 2, 'T'},
                          {"CNPJ", 14, 'X'},
                          {"inscrição estadual", 14, 'X'},
                          {"totais", 90, 'X'},
                          {"brancos", 5, 'B'},
                          {"número de registros tipo 90", 1, 'N'}});
}

// Returns the validator to its state before the first line. If linha90_ survived from an earlier
// file, the next file's first record would be refused as coming after the 90.
void TValidadorSintegra::Inicia()
{
    linhasPorTipo_.clear();
    totais90_.clear();
    linhas_ = 0;
    ultimoTipo_ = 0;
    linha90_ = 0;
    cnpj10_.clear();
    cnpj90_.clear();
    quantidade90_.clear();
    notas50_.clear();
    notas54_.clear();
    produtosDeclarados_.clear();
    produtos75_.clear();
}

// Applies the rules that can be decided with the lines seen so far and stores the rest for
// ConfereArquivo. `campos` must already be split by the layout of `tipo`, since the indexes are
// used without checking the size. A record that fails returns early, so a 50 with a bad issuer is
// not stored as a known note.
QString TValidadorSintegra::ConfereRegistro(const QByteArray &tipo, const QStringList &campos)
{
    // Counting comes before any check, so a refused line still enters the totals and later line
    // numbers stay right. linhas_ is also the line number used in messages, which assumes one call
    // per line.
    ++linhas_;
    const QString tipo2 = QString::fromLatin1(tipo.left(2));
    ++linhasPorTipo_[tipo2];
    // linha90_ holds the line of the 90 and doubles as a flag: lines are numbered from 1, so 0
    // means none was seen yet.
    if (linha90_ > 0)
        return QStringLiteral("registro depois do registro 90.");
    // Equal types may follow each other, and the 60 subtypes all compare as 60, so their order
    // among themselves is not checked here. Text that is not a number converts to 0 and falls
    // below any earlier type.
    const int numero = tipo2.toInt();
    if (numero < ultimoTipo_)
        return QStringLiteral("fora da ordem dos tipos de registro.");
    ultimoTipo_ = numero;
    if ((tipo2 == QLatin1String("10")) != (linhas_ == 1))
        return QStringLiteral("o registro 10 deve ser o primeiro e único.");
    if ((tipo2 == QLatin1String("11")) != (linhas_ == 2))
        return QStringLiteral("o registro 11 deve ser o segundo e único.");
    if (tipo2 == QLatin1String("10")) {
        cnpj10_ = campos[1];
        const QString periodo = Inicio().toString(QStringLiteral("yyyyMMdd")) +
                                Fim().toString(QStringLiteral("yyyyMMdd"));
        // Both dates are compared as one 16-digit text, for example "2024010120240131" for January
        // 2024, so the file must cover exactly the validator's period and not just a part of it.
        if (campos[7] + campos[8] != periodo)
            return QStringLiteral("datas %1 a %2 diferentes do período do arquivo.")
                .arg(campos[7], campos[8]);
        // contains() looks for a substring, so it works as a test of allowed codes only because
        // the layout makes these fields one character wide; "12" would also be found.
        if (!QStringLiteral("123").contains(campos[9]) ||
            !QStringLiteral("123").contains(campos[10]))
            return QStringLiteral("código do convênio ou da natureza inválido.");
        if (!QStringLiteral("1235").contains(campos[11]))
            return QStringLiteral("código da finalidade inválido: \"%1\".").arg(campos[11]);
    } else if (tipo2 == QLatin1String("50") || tipo2 == QLatin1String("53")) {
        if (campos[9] != QLatin1String("P") && campos[9] != QLatin1String("T"))
            return QStringLiteral("emitente inválido: \"%1\".").arg(campos[9]);
        // The situation is the last field of a 50 but is followed by two more in a 53, hence the
        // different indexes.
        const QString situacao = tipo2 == QLatin1String("50") ? campos[16] : campos[13];
        if (!QStringLiteral("NSEX24").contains(situacao))
            return QStringLiteral("situação inválida: \"%1\".").arg(situacao);
    }
    // A separate chain from the one above, because a 50 needs both: its fields are validated first
    // and only then is its note stored.
    if (tipo2 == QLatin1String("50")) {
        notas50_.insert(NotaSintegra(campos[1], campos[5], campos[6], campos[7]));
    } else if (tipo2 == QLatin1String("54")) {
        // Items come after the 50s in type order, but the match is left to ConfereArquivo, as it
        // is for products, whose 75 comes later than the records that use them.
        PrimeiraLinha(notas54_, NotaSintegra(campos[1], campos[2], campos[3], campos[4]), linhas_);
        PrimeiraLinha(produtosDeclarados_, campos[8], linhas_);
    } else if (tipo == "60D") {
        PrimeiraLinha(produtosDeclarados_, campos[4], linhas_);
    } else if (tipo == "60I") {
        PrimeiraLinha(produtosDeclarados_, campos[7], linhas_);
    } else if (tipo2 == QLatin1String("74")) {
        PrimeiraLinha(produtosDeclarados_, campos[2], linhas_);
    } else if (tipo2 == QLatin1String("75")) {
        produtos75_.insert(campos[3]);
    } else if (tipo2 == QLatin1String("90")) {
        // Set before the totals are read, so a 90 with a malformed total still counts as present
        // when ConfereArquivo runs.
        linha90_ = linhas_;
        cnpj90_ = campos[1].trimmed();
        quantidade90_ = campos[5];
        const QString &totais = campos[3];
        bool fim = false;
        // Each block is a two-character type and an eight-digit count: "5000000012" states 12
        // lines of type 50.
        for (int i = 0; i < 9; ++i) {
            const QString par = totais.mid(i * 10, 10);
            if (par.trimmed().isEmpty()) {
                // Blank blocks are accepted only at the end. Once one is seen, `fim` makes any
                // later filled block fail as malformed.
                fim = true;
                continue;
            }
            const QString tipoTotal = par.left(2);
            const QString contagem = par.mid(2);
            // The size test matters because mid() returns a shorter text when the field runs out,
            // and a cut count could otherwise pass as a smaller number.
            bool numerico = !fim && contagem.size() == 8;
            for (const QChar c : contagem)
                numerico = numerico && c.isDigit();
            if (!numerico)
                return QStringLiteral("total mal formado: \"%1\".").arg(par);
            totais90_.insert(tipoTotal, contagem);
        }
    }
    return QString();
}

// Runs the checks that need the whole file, cheapest precondition first: without a 90 there are no
// totals to compare. An empty file also ends at that test.
QString TValidadorSintegra::ConfereArquivo()
{
    if (linha90_ == 0)
        return QStringLiteral("o arquivo não termina com o registro 90.");
    // The first line (in the file's order) of a 54 note without its 50, and of a product no 75
    // describes.
    int semNota = 0;
    for (auto it = notas54_.constBegin(); it != notas54_.constEnd(); ++it)
        if (!notas50_.contains(it.key()) && (semNota == 0 || it.value() < semNota))
            semNota = it.value();
    if (semNota > 0)
        return QStringLiteral("linha %1 (registro 54): nota sem o seu registro 50.").arg(semNota);
    int semProduto = 0;
    QString codigo;
    for (auto it = produtosDeclarados_.constBegin(); it != produtosDeclarados_.constEnd(); ++it)
        if (!produtos75_.contains(it.key()) && (semProduto == 0 || it.value() < semProduto)) {
            semProduto = it.value();
            codigo = it.key();
        }
    // The number is filled in before the product code, so a code that happens to contain "%1" is
    // not taken for a placeholder.
    if (semProduto > 0)
        return QStringLiteral("linha %1: produto \"%2\" sem o seu registro 75.")
            .arg(semProduto)
            .arg(codigo.trimmed());
    const QString onde = QStringLiteral("linha %1 (registro 90): ").arg(linha90_);
    // Drops leading zeros so that padding does not count as a difference: "0012" and "12" compare
    // equal. A number made only of zeros becomes empty.
    const auto semZeros = [](const QString &cnpj) {
        qsizetype i = 0;
        while (i < cnpj.size() && cnpj[i] == QLatin1Char('0'))
            ++i;
        return cnpj.mid(i);
    };
    if (semZeros(cnpj90_) != semZeros(cnpj10_))
        return onde + QStringLiteral("CNPJ \"%1\" diferente do registro 10 (\"%2\").")
                          .arg(cnpj90_, cnpj10_);
    // At least one 90 has been counted by this point, so a blank or unreadable quantity, which
    // converts to 0, is reported as a mismatch.
    if (quantidade90_.toInt() != linhasPorTipo_.value(QStringLiteral("90")))
        return onde + QStringLiteral("número de registros tipo 90 \"%1\" diferente de %2.")
                          .arg(quantidade90_)
                          .arg(linhasPorTipo_.value(QStringLiteral("90")));
    // Checks each stated total against the file. "99" stands for all lines, including the 10, the
    // 11 and the 90 itself: a file with 10, 11, two 50s and 90 needs 5 there and 2 for "50". A
    // type that never appeared has a count of 0, so only a zero total is accepted for it.
    for (auto it = totais90_.constBegin(); it != totais90_.constEnd(); ++it) {
        const int esperado =
            it.key() == QLatin1String("99") ? linhas_ : linhasPorTipo_.value(it.key());
        if (it.value().toInt() != esperado)
            return onde + QStringLiteral("total de \"%1\" %2 diferente das %3 linhas do arquivo.")
                              .arg(it.key(), it.value())
                              .arg(esperado);
    }
    if (!totais90_.contains(QStringLiteral("99")))
        return onde + QStringLiteral("falta o total geral \"99\".");
    // The opposite direction: a type present in the file but absent from the totals would pass the
    // loop above unnoticed. Totals for 10, 11 and 90 are optional, though when given they have
    // already been compared.
    for (auto it = linhasPorTipo_.constBegin(); it != linhasPorTipo_.constEnd(); ++it) {
        if (it.key() != QLatin1String("10") && it.key() != QLatin1String("11") &&
            it.key() != QLatin1String("90") && !totais90_.contains(it.key()))
            return onde + QStringLiteral("falta o total do registro \"%1\".").arg(it.key());
    }
    return QString();
}
