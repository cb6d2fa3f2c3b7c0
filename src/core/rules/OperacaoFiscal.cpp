/*
 * Loads a row of opnf into a RegistroOpnf by column position, not by name. Both loaders start
 * their select with the same 18 columns, which PreencheComuns reads as linha[0] to linha[17];
 * CarregaOpnf appends four more and reads them as 18 to 21. Adding or moving a column in the
 * shared list therefore means renumbering the indexes in both places. CarregaOpnf fills the
 * caller's record, while CarregaOpnfAtual overwrites the shared OpnfAtual.
 */
#include "core/rules/OperacaoFiscal.h"

#include "core/data/ConsultaSQL.h"
#include "core/text/ValoresSQL.h"
#include "platform/rtl/SysUtils.h"

RegistroOpnf OpnfAtual;

namespace {

// The columns both loaders read, in this order; CarregaOpnf reads the nature and the three
// stock options after them.
const QString ColunasOpnf = QStringLiteral(
    "select opnfsta,opnftopnfcod,opnfcpr,opnf_conta_id,opnfgt,opnfgtcode,opnfgtcodi,opnfcfop,"
    "opnfcfopcode,opnfcfopcodi,opnfcfopcodincontricms,opnfesp,opnfcv,opnftrat,opnfcped,"
    "opnfpiscofins,opnf_cc_id,opnftipoemissaonf");

// The comparison is exact: "s" or "S " counts as False.
bool Sim(const Variant &valor)
{
    return valor.AsString() == QLatin1String("S");
}

QString Curto(const Variant &valor, int tamanho)
{
    return valor.AsString().left(tamanho);
}

void PreencheComuns(RegistroOpnf &registro, const Variant &linha)
{
    // Trimmed before the cut, so " GC" gives "GC"; Curto does not trim and would give " G".
    registro.Status = Trim(linha[0].AsString()).left(2);
    registro.TipoOperacao = Curto(linha[1], 2);
    registro.GeraConta = Sim(linha[2]);
    registro.ContaContabil = linha[3].AsInteger();
    registro.UsaGrupoTributacao = Sim(linha[4]);
    registro.GrupoTributacaoEstadual = linha[5].AsInteger();
    registro.GrupoTributacaoInterestadual = linha[6].AsInteger();
    registro.UsaCFOP = Sim(linha[7]);
    registro.CFOPEstadual = linha[8].AsInteger();
    registro.CFOPInterestadual = linha[9].AsInteger();
    registro.CFOPNaoContribuinte = linha[10].AsInteger();
    registro.Especie = Curto(linha[11], 2);
    registro.CalculaCusto = Sim(linha[12]);
    registro.Rateio = Curto(linha[13], 2);
    registro.ConsistePedido = Sim(linha[14]);
    registro.UsaPisCofins = Sim(linha[15]);
    registro.CentroCusto = linha[16].AsInteger();
    bool encontrado = false;
    registro.TipoEmissao = TextoParaTipoEmissao(encontrado, linha[17].AsString());
}

} // namespace

void CarregaOpnf(int codigo, RegistroOpnf &registro)
{
    // The appended text starts with a comma because ColunasOpnf ends without one. New columns for
    // this loader belong at the end, where they leave positions 0 to 17 untouched.
    const Variant linha = RetornaValorSQL(
        ColunasOpnf + QStringLiteral(",opnfnat,opnfestpend,opnf_nao_mov_est,opnfbloqest "
                                     "from opnf where opnfcod = :0"),
        codigo);
    registro.Codigo = codigo;
    PreencheComuns(registro, linha);
    registro.Natureza = Curto(linha[18], 2);
    registro.EstoquePendente = Curto(linha[19], 1);
    registro.NaoMovimentaEstoque = Curto(linha[20], 1);
    registro.BloqueiaEstoque = Curto(linha[21], 1);
}

void CarregaOpnfAtual(int codigo)
{
    const Variant linha =
        RetornaValorSQL(ColunasOpnf + QStringLiteral(" from opnf where opnfcod = :0"), codigo);
    OpnfAtual.Codigo = codigo;
    PreencheComuns(OpnfAtual, linha);
}
