/*
 * Keeps one table of finance functions for the whole program, so callers can use operations whose
 * code they do not link to. Registro builds the table with defaults that raise, and
 * RegistrarServicosFinanceiros replaces entries one by one. ServicosFinanceiros returns a
 * reference to that same table, so a later registration is seen through references already held.
 */
#include "core/rules/ServicosFinanceiros.h"

#include "platform/rtl/Exceptions.h"

namespace {

[[noreturn]] void Indisponivel(const char *nome)
{
    throw Exception(QStringLiteral("Função ainda não disponível: ") + QString::fromLatin1(nome));
}

TServicosFinanceiros &Registro()
{
    // Built on first use, so a registration made during static initialisation finds the table
    // ready whatever the order of the files.
    static TServicosFinanceiros servicos = [] {
        TServicosFinanceiros s;
        s.EfetivarPorTipoCobranca = [](int, int, int, TDataSet &) {
            Indisponivel("EfetivarPorTipoCobranca");
        };
        s.EfetivarSemRegrasCobranca = [](int, int, int, TDataSet &) {
            Indisponivel("EfetivarSemRegrasCobranca");
        };
        s.EfetivarComRenegociacao = [](int, int, int, TDataSet &, TDataSet &) {
            Indisponivel("EfetivarComRenegociacao");
        };
        s.MarcarComoEfetivada = [](int, int, const QDateTime &) { Indisponivel("Marcar"); };
        s.CancelarConta = [](int, int) { Indisponivel("CancelarConta"); };
        s.EstornarCancelamentoConta = [](int, int) { Indisponivel("EstornarCancelamentoConta"); };
        return s;
    }();
    return servicos;
}

template <typename F> void Substitui(F &destino, const F &origem)
{
    // Copying an empty function would lose the default, and the call would then raise
    // std::bad_function_call instead of the message.
    if (origem)
        destino = origem;
}

} // namespace

const TServicosFinanceiros &ServicosFinanceiros()
{
    return Registro();
}

void RegistrarServicosFinanceiros(const TServicosFinanceiros &servicos)
{
    TServicosFinanceiros &r = Registro();
    // A new operation needs a line here and a default in Registro.
    Substitui(r.EfetivarPorTipoCobranca, servicos.EfetivarPorTipoCobranca);
    Substitui(r.EfetivarSemRegrasCobranca, servicos.EfetivarSemRegrasCobranca);
    Substitui(r.EfetivarComRenegociacao, servicos.EfetivarComRenegociacao);
    Substitui(r.MarcarComoEfetivada, servicos.MarcarComoEfetivada);
    Substitui(r.CancelarConta, servicos.CancelarConta);
    Substitui(r.EstornarCancelamentoConta, servicos.EstornarCancelamentoConta);
}
