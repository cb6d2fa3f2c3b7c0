#include "fiscal/book/ValidadorAtoCotepe.h"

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
    const auto codigo = [](const char *nome, int largura) {
        return TCampoPipe{nome, 'C', nullptr, largura};
    };
    const TCampoPipe valor{"valor", 'V'};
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
    DefineRegistro(QStringLiteral("0200"),
                   {reg, codigo("código do item", 10), texto("descrição"), texto("gênero"), vazio});
    // REG4: 59 fields, the code first.
    std::vector<TCampoPipe> reg4(59, vazio);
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
    for (const int n : {51, 52, 53, 54, 56})
        poe(n, texto("CST PIS/COFINS"));
    poe(55, fixo("01", "01"));
    poe(59, fixo("0", "0"));
    DefineRegistroComplementar(QStringLiteral("REG4"), std::move(reg4));
    DefineRegistroComplementar(QStringLiteral("REG5"),
                               {reg, fixo("UF", "DF"), fixo("0", "0"), valor});
    DefineRegistro(QStringLiteral("0400"), {reg, {"código", 'N'}, texto("descrição")});
    DefineRegistro(QStringLiteral("0450"), {reg, codigo("código", 3), texto("texto")});
    DefineRegistro(QStringLiteral("0990"), {reg, {"quantidade de linhas", 'N'}});
    DefineRegistro(QStringLiteral("9001"), {reg, fixo("indicador", "0")});
    DefineRegistro(QStringLiteral("9900"), {reg, texto("registro"), {"quantidade", 'N'}});
    DefineRegistro(QStringLiteral("9990"), {reg, {"quantidade de linhas", 'N'}});
    DefineRegistro(QStringLiteral("9999"), {reg, {"quantidade de linhas", 'N'}});
}

QString TValidadorAtoCotepe::ConfereRegistro(const QStringList &campos)
{
    const QString codigo = campos.first();
    const QString anterior = anterior_;
    anterior_ = codigo;
    if (codigo == QLatin1String("0000")) {
        const QDate inicio = QDate::fromString(campos[5], QStringLiteral("ddMMyyyy"));
        const QDate fim = QDate::fromString(campos[6], QStringLiteral("ddMMyyyy"));
        if (inicio != inicio_ || fim != fim_)
            return QStringLiteral("o período do 0000 (%1 a %2) não é o do arquivo")
                .arg(campos[5], campos[6]);
    }
    // Each item's 0200 is followed by its REG4 and then its REG5.
    const auto segue = [&](const char *registro, const char *antes) {
        return (codigo == QLatin1String(registro)) != (anterior == QLatin1String(antes));
    };
    if (segue("REG4", "0200"))
        return codigo == QLatin1String("REG4") ? QStringLiteral("REG4 sem o 0200 que completa")
                                               : QStringLiteral("0200 sem o seu REG4");
    if (segue("REG5", "REG4"))
        return codigo == QLatin1String("REG5") ? QStringLiteral("REG5 sem o REG4 que completa")
                                               : QStringLiteral("REG4 sem o seu REG5");
    return QString();
}
