/*
 * Loads one operation row into a new TipoOpnf with a single query, converting columns by position
 * and passing the yes/no ones through FlagOpnf.
 */
#include "sales_queries/TipoOpnf.h"

#include "core/data/ConsultaSQL.h"

namespace {

// The comparison is exact and case-sensitive: "S" gives true, while "s", "S " and an empty text
// give false.
bool FlagOpnf(const Variant &valor)
{
    return valor.AsString() == QLatin1String("S");
}

} // namespace

std::unique_ptr<TipoOpnf> TipoOpnf::Carregar(int opnfcod)
{
    auto opnf = std::make_unique<TipoOpnf>();
    opnf->Codigo = opnfcod;
    const Variant linha = RetornaValorSQL(
        QStringLiteral("select opnfsta,opnftopnfcod,opnfcpr,opnf_conta_id,opnfgt,opnfgtcode,"
                       "opnfgtcodi,opnfcfop,opnfcfopcode,opnfcfopcodi,opnfcfopcodincontricms,"
                       "opnfesp,opnfcv,opnftrat,opnfcped,opnfpiscofins,opnf_cc_id,opnfnat,"
                       "opnftipoemissaonf from opnf where opnfcod =:0"),
        opnfcod);
    // The indexes follow the select list, so linha[5] is opnfgtcode and linha[6] is opnfgtcodi. A
    // column inserted in the middle of the list shifts every index after it; adding at the end
    // leaves these assignments valid.
    opnf->Status = linha[0].AsString();
    opnf->TipoOperacao = linha[1].AsString();
    opnf->GeraConta = FlagOpnf(linha[2]);
    opnf->ContaContabil = linha[3].AsInteger();
    opnf->UsaGrupoTributacao = FlagOpnf(linha[4]);
    opnf->GrupoTributacaoEstadual = linha[5].AsInteger();
    opnf->GrupoTributacaoInterestadual = linha[6].AsInteger();
    opnf->UsaCFOP = FlagOpnf(linha[7]);
    opnf->CFOPEstadual = linha[8].AsInteger();
    opnf->CFOPInterestadual = linha[9].AsInteger();
    opnf->CFOPNaoContribuinte = linha[10].AsInteger();
    opnf->Especie = linha[11].AsString();
    opnf->CalculaCusto = FlagOpnf(linha[12]);
    opnf->Rateio = linha[13].AsString();
    opnf->ConsistePedido = FlagOpnf(linha[14]);
    opnf->UsaPisCofins = FlagOpnf(linha[15]);
    opnf->CentroCusto = linha[16].AsInteger();
    opnf->Natureza = linha[17].AsString();
    opnf->TipoEmissao = linha[18].AsString();
    return opnf;
}
