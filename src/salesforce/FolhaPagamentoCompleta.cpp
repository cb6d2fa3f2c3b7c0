#include "salesforce/FolhaPagamentoCompleta.h"

#include "core/text/Valores.h"

#include <algorithm>

namespace {

double Percentual(double percentual, double valor)
{
    return percentual / 100.0 * valor;
}

} // namespace

TRecebimentos::TRecebimentos(TSalarioBase salario, double salarioFamilia, double gratificacao,
                             double quinquenio, double ajudaCusto, double percInsalubridade,
                             double horaExtra, double assiduidade, double adicionalNoturno,
                             double descansoSemanalRemunerado, double comissao)
    : salario_(salario)
    , salarioFamilia_(salarioFamilia)
    , gratificacao_(gratificacao)
    , quinquenio_(quinquenio)
    , ajudaCusto_(ajudaCusto)
    , percInsalubridade_(percInsalubridade)
    , horaExtra_(horaExtra)
    , assiduidade_(assiduidade)
    , adicionalNoturno_(adicionalNoturno)
    , descansoSemanalRemunerado_(descansoSemanalRemunerado)
    , comissao_(comissao)
{
}

double TRecebimentos::ValorInsalubridade() const
{
    return Percentual(percInsalubridade_, salario_.Valor());
}

double TRecebimentos::Total() const
{
    return salario_.Valor() + salarioFamilia_ + gratificacao_ + quinquenio_ + ajudaCusto_ +
           ValorInsalubridade() + horaExtra_ + assiduidade_ + adicionalNoturno_ +
           descansoSemanalRemunerado_ + comissao_;
}

TDescontos::TDescontos(TSalarioBase salario, double percINSS, double percValeTransporte,
                       double percValeRefeicao, double percValeAlimentacao,
                       double percINSSEmpregador, double valeTransporteEmpregador,
                       double valeRefeicaoEmpregador, double valeAlimentacaoEmpregador,
                       double mensalidadeSindical, double pensaoAlimenticia, double faltas)
    : salario_(salario)
    , percINSS_(percINSS)
    , percValeTransporte_(percValeTransporte)
    , percValeRefeicao_(percValeRefeicao)
    , percValeAlimentacao_(percValeAlimentacao)
    , percINSSEmpregador_(percINSSEmpregador)
    , valeTransporteEmpregador_(valeTransporteEmpregador)
    , valeRefeicaoEmpregador_(valeRefeicaoEmpregador)
    , valeAlimentacaoEmpregador_(valeAlimentacaoEmpregador)
    , mensalidadeSindical_(mensalidadeSindical)
    , pensaoAlimenticia_(pensaoAlimenticia)
    , faltas_(faltas)
{
}

double TDescontos::ValorINSS(double base) const
{
    return Percentual(percINSS_, base);
}

double TDescontos::ValorINSSEmpregador(double base) const
{
    return Percentual(percINSSEmpregador_, base);
}

double TDescontos::ValorValeTransporte() const
{
    return Percentual(percValeTransporte_, salario_.Valor());
}

double TDescontos::ValorValeRefeicao() const
{
    return Percentual(percValeRefeicao_, salario_.Valor());
}

double TDescontos::ValorValeAlimentacao() const
{
    return Percentual(percValeAlimentacao_, salario_.Valor());
}

double TDescontos::ValorValeRefeicaoEmpregador() const
{
    return valeRefeicaoEmpregador_ * salario_.Valor() / 100.0;
}

double TDescontos::ValorValeAlimentacaoEmpregador() const
{
    return valeAlimentacaoEmpregador_ * salario_.Valor() / 100.0;
}

double TDescontos::Total(double base) const
{
    return ValorINSS(base) + mensalidadeSindical_ + ValorValeTransporte() + ValorValeRefeicao() +
           ValorValeAlimentacao() + pensaoAlimenticia_ + faltas_;
}

TPoliticaFolhaPagamentoCompleta::TPoliticaFolhaPagamentoCompleta(
    double salario, double salarioFamilia, double gratificacao, double quinquenio,
    double ajudaCusto, double percInsalubridade, double horaExtra, double assiduidade,
    double adicionalNoturno, double descansoSemanalRemunerado, double comissao, double percINSS,
    double percValeTransporte, double percValeRefeicao, double percValeAlimentacao,
    double percINSSEmpregador, double valeTransporteEmpregador, double valeRefeicaoEmpregador,
    double valeAlimentacaoEmpregador, double mensalidadeSindical, double percIRRF, double percFGTS,
    double deducaoIRRF, double deducaoDependentesIRRF, double pensaoAlimenticia, double faltas)
    : salario_(salario)
    , recebimentos_(salario_, salarioFamilia, gratificacao, quinquenio, ajudaCusto,
                    percInsalubridade, horaExtra, assiduidade, adicionalNoturno,
                    descansoSemanalRemunerado, comissao)
    , descontos_(salario_, percINSS, percValeTransporte, percValeRefeicao, percValeAlimentacao,
                 percINSSEmpregador, valeTransporteEmpregador, valeRefeicaoEmpregador,
                 valeAlimentacaoEmpregador, mensalidadeSindical, pensaoAlimenticia, faltas)
    , percIRRF_(percIRRF)
    , percFGTS_(percFGTS)
    , deducaoIRRF_(deducaoIRRF)
    , deducaoDependentesIRRF_(deducaoDependentesIRRF)
{
}

double TPoliticaFolhaPagamentoCompleta::BaseCalculo() const
{
    const TRecebimentos &r = recebimentos_;
    return r.Salario() + r.Gratificacao() + r.Quinquenio() + r.ValorInsalubridade() +
           r.HoraExtra() + r.Assiduidade() + r.AdicionalNoturno();
}

double TPoliticaFolhaPagamentoCompleta::ValorINSS() const
{
    return descontos_.ValorINSS(BaseCalculo());
}

double TPoliticaFolhaPagamentoCompleta::ValorINSSEmpregador() const
{
    return descontos_.ValorINSSEmpregador(BaseCalculo());
}

double TPoliticaFolhaPagamentoCompleta::ValorFGTS() const
{
    return Percentual(percFGTS_, BaseCalculo());
}

double TPoliticaFolhaPagamentoCompleta::ValorIRRF() const
{
    const double imposto =
        Percentual(percIRRF_, BaseCalculo() - ValorINSS() - deducaoDependentesIRRF_) - deducaoIRRF_;
    return std::max(imposto, 0.0);
}

double TPoliticaFolhaPagamentoCompleta::TotalDescontos() const
{
    return descontos_.Total(BaseCalculo());
}

double TPoliticaFolhaPagamentoCompleta::SalarioLiquido(double adiantamentos) const
{
    return recebimentos_.Total() - TotalDescontos() - ValorIRRF() - adiantamentos;
}

double TPoliticaFolhaPagamentoCompleta::SalarioGerencial() const
{
    const TRecebimentos &r = recebimentos_;
    return r.Salario() + r.Gratificacao() + r.Quinquenio() + r.AjudaCusto() +
           r.ValorInsalubridade() + r.DescansoSemanalRemunerado() + r.Comissao() +
           descontos_.ValorValeRefeicaoEmpregador() + descontos_.ValorValeAlimentacaoEmpregador();
}

double ValorTituloFolhaCompleta(double valor)
{
    return ArredondaDuasCasas(valor);
}
