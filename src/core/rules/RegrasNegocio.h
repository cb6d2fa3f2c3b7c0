#pragma once

#include "platform/rtl/Variant.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class TDatabase;

class TCustomEdit;
class TCustomMemo;

// Business rules shared by the order, invoicing and loading screens. They run on the shared
// connection, so they take part in the caller's transaction; database errors reach the caller.

// Records a state change of an invoice of the current company (number, series, party): the
// current state, if any, ends at `dataHora`, and the new state `status` starts then, with the
// remark and the logged user.
void GravaHistoricoStatusNF(int numero, const QString &serie, int parceiro,
                            const QDateTime &dataHora, const QString &obs, const QString &status);
// The same for an invoice of company `empresa`.
void GravaHistoricoStatusNF(int empresa, int numero, const QString &serie, int parceiro,
                            const QDateTime &dataHora, const QString &obs, const QString &status);

// Name of the parameter that carries the channel text in the promotion join.
inline const QString ParametroCanalPromocao = QStringLiteral("canal_promocao");

// The left join that attaches to each product (`procod`) of a price query the promotion that
// applies to it for a channel, payment plan, client and representative in the current company:
// the columns popprocod, popcod, popprioridade, valor_promo, popdescricao, pop_tipo. Empty plan,
// client or representative texts count as 0; any other text must be a whole number
// (EConvertError otherwise).
//
// The channel is never written into the text: the join holds the parameter ":canal_promocao"
// (ParametroCanalPromocao), which the caller fills with the channel ("TL", "BL" …), e.g.
//   query.ParamByName(ParametroCanalPromocao).SetAsString(canal);
// Callers that pass their parameters as an array give the channel at the place where the join
// stands among the statement's parameters (parameters are numbered by first occurrence).
QString MontaJoinPromocao(const QString &plano, const QString &cliente, const QString &rca);

// Checks the NCM codes of the products of the current company's orders that `filtro` selects
// (an SQL condition built by the calling code that goes after "where pvempparcod = :0", e.g.
// " and pvcod in (12,15)"; never text typed by a user). Only when the company's configuration
// asks for it (conf_valida_pv_nfe = "S"), and only orders of operations with status GC or C.
// A valid NCM has exactly eight digits. For each invalid one two lines are reported:
// "Produto: <code> - <description>" and "Erro código NCM: <ncm>". With a memo the lines go to
// the memo and the result is "erro"; without one the result is the lines, each preceded by
// CR LF. An empty result means nothing to report. A `parametro` that is not empty is bound as
// ":1" of the filter (e.g. " and pvcod = any(cast(:1 as integer[]))" with "{12,15}").
QString ValidaNCMPedidos(const QString &filtro, TCustomMemo *memo = nullptr,
                         const Variant &parametro = Variant());
// The same check on any connection for a company: the lines reported, none when valid.
QStringList LinhasNCMPedidos(TDatabase &banco, int empresa, const QString &filtro,
                             const Variant &parametro = Variant());

// True when the loading may still be deleted: it is not invoiced (FT) and, unless the current
// company's configuration allows deleting mapped loadings (confexccarmap = "S"), not mapped
// (MP) either.
bool PermiteExcluirCarregamento(int carregamento, int empresa);

// Proposes the logged user's cash register: when the user's employee row names one, the first
// edit gets its code and the second its description; otherwise both are left alone.
void PreencheCaixaUsuario(TCustomEdit *editCodigo, TCustomEdit *editDescricao);
