/*
 * Describes the records of the file field by field, then checks what such a table cannot express:
 * the header's period, the records that must follow one another, and the REG3 fields that depend
 * on the regime. The constructor fills the whole table, partly in its own body and partly through
 * DefineBlocosDeDocumentos and DefineBlocosDeApuracao. ConfereRegistro keeps the code of the
 * previous line in anterior_, so its answers are right only when the lines reach it in file order.
 */
#include "fiscal/book/ValidadorAtoCotepe.h"

#include "fiscal/book/LivroPipe.h"

// Defines the records of every block whatever `blocos` holds, since that text only goes to the
// base class. The two dates are kept for the comparison with record 0000 in ConfereRegistro.
TValidadorAtoCotepe::TValidadorAtoCotepe(const QDate &inicio, const QDate &fim,
                                         const QString &blocos)
    : TValidadorLivroPipe(blocos), inicio_(inicio), fim_(fim)
{
    const TCampoPipe reg{"REG", 'T'};
    const TCampoPipe vazio{"vazio", 'E'};
    const auto fixo = [](const char *nome, const char *valor) {
        return TCampoPipe{nome, 'F', valor};
    };
    const auto texto = [](const char *nome) { return TCampoPipe{nome, 'X'}; };
    // nullptr fills the place of the fixed value, so that `largura` lands in the fourth member,
    // the width.
    const auto codigo = [](const char *nome, int largura) {
        return TCampoPipe{nome, 'C', nullptr, largura};
    };
    const TCampoPipe valor{"valor", 'V'};
    // The position of each field matters: the dates are fields 6 and 7 here, and ConfereRegistro
    // reads them as campos[5] and campos[6]. A field inserted before them would shift both.
    DefineRegistro(QStringLiteral("0000"), {reg,
                                            fixo("LFPD", "LFPD"),
                                            fixo("versão", "003"),
                                            fixo("leiaute", "002"),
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
                                            vazio,
                                            fixo("N", "N")});
    DefineRegistrosDoContribuinte();
    DefineRegistro(QStringLiteral("0150"), {reg,
                                            codigo("código", 10),
                                            texto("nome"),
                                            codigo("país", 5),
                                            {"CNPJ", 'n'},
                                            {"CPF", 'n'},
                                            vazio,
                                            vazio,
                                            texto("UF"),
                                            texto("inscrição estadual"),
                                            vazio,
                                            codigo("município", 7),
                                            vazio,
                                            vazio});
    DefineRegistro(QStringLiteral("0175"), {reg,
                                            codigo("CEP", 8),
                                            texto("endereço"),
                                            vazio,
                                            vazio,
                                            texto("bairro"),
                                            vazio,
                                            vazio,
                                            texto("fone"),
                                            texto("fax"),
                                            texto("município"),
                                            fixo("1", "1"),
                                            {"contribuinte", 'N'},
                                            fixo("0", "0"),
                                            vazio});
    // The item code is ten wide here and again in field 3 of C300, so a change of width concerns
    // both.
    DefineRegistro(QStringLiteral("0200"),
                   {reg, codigo("código do item", 10), texto("descrição"), texto("gênero"), vazio});
    // REG4: 59 fields, the code first.
    std::vector<TCampoPipe> reg4(59, vazio);
    // `poe` takes the field number counted from 1, so poe(59, …) writes reg4[58], the last slot.
    // Numbers not set below, such as 9 and 11 to 13, stay `vazio`. The range is not checked, so a
    // number outside 1 to 59 would write outside the vector.
    const auto poe = [&reg4](int numero, const TCampoPipe &campo) { reg4[numero - 1] = campo; };
    poe(1, reg);
    poe(2, texto("unidade"));
    poe(3, valor);
    poe(4, fixo("0,00", "0,00"));
    poe(5, {"NCM", 'n'});
    poe(6, fixo("0", "0"));
    poe(7, fixo("9", "9"));
    poe(8, fixo("0,00", "0,00"));
    poe(10, fixo("0", "0"));
    poe(14, texto("CST"));
    poe(15, valor);
    poe(16, valor);
    poe(17, fixo("0", "0"));
    poe(19, fixo("0", "0"));
    poe(23, fixo("52", "52"));
    poe(24, fixo("0", "0"));
    poe(43, fixo("0", "0"));
    poe(44, fixo("0", "0"));
    poe(48, {"regime federal", 'n'});
    poe(49, {"regime federal", 'n'});
    // Field 55 falls among these numbers but has a fixed value, so it is left out of the list and
    // set on its own.
    for (const int n : {51, 52, 53, 54, 56})
        poe(n, texto("CST PIS/COFINS"));
    poe(55, fixo("01", "01"));
    poe(59, fixo("0", "0"));
    // reg4 is given away here, so `poe`, which refers to it, must not be used after this line.
    DefineRegistroComplementar(QStringLiteral("REG4"), std::move(reg4));
    DefineRegistroComplementar(QStringLiteral("REG5"),
                               {reg, fixo("UF", "DF"), fixo("0", "0"), valor});
    DefineRegistro(QStringLiteral("0400"), {reg, {"código", 'N'}, texto("descrição")});
    DefineRegistro(QStringLiteral("0450"), {reg, codigo("código", 3), texto("texto")});
    DefineRegistro(QStringLiteral("0990"), {reg, {"quantidade de linhas", 'N'}});
    DefineBlocosDeDocumentos();
    DefineBlocosDeApuracao();
    DefineRegistro(QStringLiteral("9001"), {reg, fixo("indicador", "0")});
    DefineRegistro(QStringLiteral("9900"), {reg, texto("registro"), {"quantidade", 'N'}});
    DefineRegistro(QStringLiteral("9990"), {reg, {"quantidade de linhas", 'N'}});
    DefineRegistro(QStringLiteral("9999"), {reg, {"quantidade de linhas", 'N'}});
}

namespace TabelaAtoCotepe {

// A record of `quantidade` fields, every one empty but the code, then set by number.
class TTabelaRegistro : public TCamposNumerados<TCampoPipe>
{
public:
    // Field 1 is set here, so the chains below start at number 2. The setters return the base
    // class by reference, and a chain ends in Campos() to reach the vector. That vector belongs to
    // a temporary and is gone once the statement ends, so no reference to it may be kept.
    explicit TTabelaRegistro(int quantidade)
        : TCamposNumerados<TCampoPipe>(quantidade, TCampoPipe{"vazio", 'E'})
    {
        (*this)(1, TCampoPipe{"REG", 'T'});
    }
};

// The value also serves as the field's name: Fixo("55") is a field named "55" whose fixed value is
// "55".
TCampoPipe Fixo(const char *valor)
{
    return TCampoPipe{valor, 'F', valor};
}

const TCampoPipe Texto{"texto", 'X'};
const TCampoPipe Digitos{"número", 'N'};
// Differs from Digitos only in the case of the kind letter, as Data does from Periodo. A letter
// typed in the wrong case silently picks the other kind.
const TCampoPipe DigitosOuVazio{"número", 'n'};
const TCampoPipe Dinheiro{"valor", 'V'};
const TCampoPipe Data{"data", 'd'};
const TCampoPipe Periodo{"data do período", 'D'};

} // namespace TabelaAtoCotepe

// Each chain starts with the record's full count of fields and then sets only those that carry
// something. The skipped numbers keep their place as empty fields: A020 has 26 fields, sets 2 to
// 25 and leaves 26 empty. A number above the count would write outside the vector, so the count
// must grow before a field is added at the end.
void TValidadorAtoCotepe::DefineBlocosDeDocumentos()
{
    using namespace TabelaAtoCotepe;
    const TCampoPipe municipio{"município", 'N'};
    DefineRegistro(QStringLiteral("A001"), TTabelaRegistro(3)(2, Fixo("1"))(3, municipio).Campos());
    DefineRegistro(QStringLiteral("B001"), TTabelaRegistro(3)(2, Fixo("1"))(3, municipio).Campos());
    for (const char *abertura : {"C001", "D001", "E001"})
        DefineRegistro(QLatin1String(abertura), TTabelaRegistro(2)(2, Fixo("0")).Campos());
    // The closing records share one shape, the code and a number, which is what
    // TArquivoLivroPipe::GravaEncerramento writes. Those of blocks 0 and 9 are defined in the
    // constructor.
    for (const char *encerramento : {"A990", "B990", "C990", "D990", "E990", "H990", "8990"})
        DefineRegistro(QLatin1String(encerramento), TTabelaRegistro(2)(2, Digitos).Campos());
    DefineRegistro(QStringLiteral("A020"),
                   TTabelaRegistro(26)(2, Fixo("1"))(3, Fixo("0"))(
                       4, TCampoPipe{"participante", 'C', nullptr, 10})(5, Fixo("55"))(6, Digitos)(
                       7, Texto)(8, Texto)(9, DigitosOuVazio)(10, Data)(11, Fixo("9101"))(
                       12, DigitosOuVazio)(13, Digitos)(14, Dinheiro)(15, Fixo("0"))
                       .Todos(16, 25, Dinheiro)
                       .Campos());
    // Fields 17 to 25 are not set, so nine empty places stand between field 16 and the last one.
    DefineRegistro(
        QStringLiteral("C020"),
        TTabelaRegistro(26)(2, Digitos)(3, Digitos)(4, DigitosOuVazio)(5, Texto)(6, Digitos)(
            7, Texto)(8, Digitos)(9, Data)(10, Data)(11, Digitos)(12, Dinheiro)(13, Digitos)(
            14, Dinheiro)(15, Dinheiro)(16, Digitos)(26, Digitos)
            .Campos());
    DefineRegistroComplementar(
        QStringLiteral("REG2"),
        TTabelaRegistro(43)
            .Todos(2, 3, Fixo("0"))(4, Fixo("N"))
            .Todos(5, 7, Fixo("0"))(15, Fixo("0"))
            .Todos(19, 25, Fixo("0"))(26, Fixo("N"))(33, Fixo("1"))(34, Fixo("0"))(35, Texto)(
                36, Texto)(40, Fixo("00"))(41, DigitosOuVazio)
            .Campos());
    DefineRegistro(QStringLiteral("C030"), TTabelaRegistro(7)(2, Digitos)(3, Digitos)(4, Texto)(
                                               5, Digitos)(6, Digitos)(7, Dinheiro)
                                               .Campos());
    DefineRegistro(QStringLiteral("C035"),
                   TTabelaRegistro(4)(2, Digitos)(3, Data)(4, Dinheiro).Campos());
    const TCampoPipe quatroCasas{"quantidade", 'q'};
    // Fields 11, 12 and 26 stay empty. Field 21 is a text between two runs of amounts, which is
    // why the runs are split at 20 and 22.
    DefineRegistro(QStringLiteral("C300"),
                   TTabelaRegistro(27)(2, Digitos)(3, TCampoPipe{"item", 'C', nullptr, 10})(
                       4, quatroCasas)(5, quatroCasas)(6, Texto)(7, Dinheiro)(8, Dinheiro)(
                       9, Fixo("0"))(10, Texto)(13, Texto)(14, Digitos)
                       .Todos(15, 20, Dinheiro)(21, Texto)
                       .Todos(22, 24, Dinheiro)(25, Digitos)(27, Dinheiro)
                       .Campos());
    // Fields 5, 6 and 15 to 18 by the federal regime (ConfereRegistro).
    DefineRegistroComplementar(QStringLiteral("REG3"),
                               TTabelaRegistro(40)
                                   .Todos(2, 4, Dinheiro)(5, Texto)(6, Texto)
                                   .Todos(15, 18, Texto)
                                   .Todos(19, 20, Fixo("0"))(21, DigitosOuVazio)(24, Texto)
                                   .Todos(25, 27, Dinheiro)(28, Texto)
                                   .Todos(29, 31, Dinheiro)(32, Fixo("01"))(33, Texto)(34, Digitos)(
                                       35, Fixo("1"))(36, Fixo("0"))
                                   .Campos());
    // Field 22 is the only one left empty, hence the two separate runs of amounts around it.
    DefineRegistro(
        QStringLiteral("D020"),
        TTabelaRegistro(24)(2, Digitos)(3, Digitos)(4, DigitosOuVazio)(5, Texto)(6, Digitos)(
            7, Texto)(8, Texto)(9, DigitosOuVazio)(10, Data)(11, Data)(12, DigitosOuVazio)(
            13, Dinheiro)(14, Dinheiro)(15, Texto)(16, Dinheiro)(17, Texto)(18, Texto)
            .Todos(19, 21, Dinheiro)
            .Todos(23, 24, Dinheiro)
            .Campos());
}

// Blocks E, H and 8 are only partly defined here: E001 and the closing records E990, H990 and 8990
// are in DefineBlocosDeDocumentos, while H001 and 8001 are below. Both methods must run for these
// blocks to be complete.
void TValidadorAtoCotepe::DefineBlocosDeApuracao()
{
    using namespace TabelaAtoCotepe;
    const TCampoPipe codigo{"código", 'C', nullptr, 3};
    DefineRegistro(QStringLiteral("E300"), TTabelaRegistro(3)(2, Periodo)(3, Periodo).Campos());
    DefineRegistro(QStringLiteral("E310"),
                   TTabelaRegistro(9)(2, Digitos)
                       .Todos(3, 6, Dinheiro)(7, Fixo("0,00"))(8, Dinheiro)(9, Fixo("0,00"))
                       .Campos());
    DefineRegistro(
        QStringLiteral("E340"),
        TTabelaRegistro(8)(2, codigo)(3, Dinheiro)(6, Fixo("0"))(7, Texto)(8, codigo).Campos());
    DefineRegistro(QStringLiteral("E350"),
                   TTabelaRegistro(10)(2, codigo)(3, Dinheiro)(4, Periodo)(5, Digitos)(6, Texto)(
                       8, Fixo("0"))(9, Texto)(10, Fixo("000"))
                       .Campos());
    // With 22 fields and a run from 2 to 22, every field after the code is an amount.
    DefineRegistro(QStringLiteral("E360"), TTabelaRegistro(22).Todos(2, 22, Dinheiro).Campos());
    DefineRegistro(QStringLiteral("H001"), TTabelaRegistro(2)(2, Fixo("1")).Campos());
    DefineRegistro(QStringLiteral("H020"),
                   TTabelaRegistro(3)(2, Periodo)(3, Fixo("0,00")).Campos());
    DefineRegistro(QStringLiteral("8001"),
                   TTabelaRegistro(3)(2, Fixo("1"))(3, Fixo("DF")).Campos());
}

// Returns the first problem found, or an empty text when the line passes. The fields are indexed
// with no size check here, so `campos` must hold at least the code, 7 fields for a 0000 and 21 for
// a REG3.
QString TValidadorAtoCotepe::ConfereRegistro(const QStringList &campos)
{
    const QString codigo = campos.first();
    // The old code is copied and anterior_ replaced before any return, so a line that fails still
    // counts as the previous line in the next call.
    const QString anterior = anterior_;
    anterior_ = codigo;
    if (codigo == QLatin1String("0000")) {
        // "01032024" reads as 1 March 2024. A text that is no date gives a null QDate, which
        // differs from any valid date, so the comparison below refuses it as well.
        const QDate inicio = QDate::fromString(campos[5], QStringLiteral("ddMMyyyy"));
        const QDate fim = QDate::fromString(campos[6], QStringLiteral("ddMMyyyy"));
        if (inicio != inicio_ || fim != fim_)
            return QStringLiteral("o período do 0000 (%1 a %2) não é o do arquivo")
                .arg(campos[5], campos[6]);
    }
    // Each item's 0200 is followed by its REG4 and then its REG5.
    const auto segue = [&](const char *registro, const char *antes) {
        // True when exactly one half of the pair is there, that is, when the pair is broken. REG4
        // after 0200 compares true with true and passes; 0400 after 0200 compares false with true,
        // and REG4 after 0400 true with false, so both are reported.
        return (codigo == QLatin1String(registro)) != (anterior == QLatin1String(antes));
    };
    // The current code tells which half is missing: a REG4 here lacks its 0200, while any other
    // code means the 0200 before it was left without a REG4. A missing completion is therefore
    // reported on the line after the incomplete record.
    if (segue("REG4", "0200"))
        return codigo == QLatin1String("REG4") ? QStringLiteral("REG4 sem o 0200 que completa")
                                               : QStringLiteral("0200 sem o seu REG4");
    // Together with the test above this forces the run 0200, REG4, REG5 with nothing in between.
    if (segue("REG5", "REG4"))
        return codigo == QLatin1String("REG5") ? QStringLiteral("REG5 sem o REG4 que completa")
                                               : QStringLiteral("REG4 sem o seu REG5");
    // Each invoice's C020 is followed by its REG2, each item's C300 by its REG3.
    if (segue("REG2", "C020"))
        return codigo == QLatin1String("REG2") ? QStringLiteral("REG2 sem o C020 que completa")
                                               : QStringLiteral("C020 sem o seu REG2");
    if (segue("REG3", "C300"))
        return codigo == QLatin1String("REG3") ? QStringLiteral("REG3 sem o C300 que completa")
                                               : QStringLiteral("C300 sem o seu REG3");
    // The table takes fields 5, 6 and 15 to 18 as plain text because their content depends on
    // field 21, further along the same line. They are compared here, where the whole line is at
    // hand.
    if (codigo == QLatin1String("REG3")) {
        // Regime '1' leaves fields 5 to 18 empty; any other has "02", "1" and zeros.
        const bool presumido = campos[20] == QLatin1String("1");
        for (int n = 5; n <= 18; ++n) {
            // When field 21 is anything but "1", even empty, field 5 must be "02", field 6 "1" and
            // fields 15 to 18 "0". Fields 7 to 14 must be empty in both cases.
            const QString esperado = presumido ? QString()
                                     : n == 5  ? QStringLiteral("02")
                                     : n == 6  ? QStringLiteral("1")
                                     : n >= 15 ? QStringLiteral("0")
                                               : QString();
            if (campos[n - 1] != esperado)
                return QStringLiteral("REG3 do regime \"%1\", campo %2 \"%3\"")
                    .arg(campos[20])
                    .arg(n)
                    .arg(campos[n - 1]);
        }
    }
    return QString();
}
