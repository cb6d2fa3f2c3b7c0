#pragma once

#include "core/text/Texto.h"
#include "platform/db/DBTypes.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Strings.h"
#include "sales/ServicoGravacaoPV.h"

#include <QString>

#include <cstddef>
#include <type_traits>

// The header fields the desk (TPedidoGravacaoPV) and counter (TPedidoGravacaoPVBalcao) saves
// share, filled from the order dataset `pv` as the screen holds it: the keys, the status chosen
// on `situacao` (else pvsta), the codes and values (null as zero), the subtotal shown in
// `subtotal`, the observations typed in `memos` with their last written texts, the header
// columns changed since the last header write and the checked columns' old values. The caller
// fills StatusInicial, PedidoNovo, the lines and what is its own.
template <class PedidoGravacao, std::size_t NObs>
void PreencheCabecalhoGravacaoPV(PedidoGravacao &e, const TDataSet &pv, TDBRadioGroup &situacao,
                                 const TEdit &subtotal, const TMemo *const (&memos)[NObs],
                                 const QString *const (&carregadas)[NObs])
{
    static_assert(NObs == std::extent_v<decltype(e.Observacoes)>,
                  "one memo per observation of the order");
    auto campo = [&pv](const char *nome) -> const TField & {
        return pv.FieldByName(QString::fromLatin1(nome));
    };
    auto numero = [&campo](const char *nome) {
        const TField &f = campo(nome);
        return f.IsNull() ? 0.0 : f.AsFloat();
    };
    e.Pedido = campo("pvcod").AsInteger();
    e.Empresa = campo("pvempparcod").AsInteger();
    e.Canal = campo("pvcanal").AsString();
    const int escolha = situacao.ItemIndex();
    e.StatusEscolhido = escolha >= 0 && escolha < situacao.Values().Count()
                            ? situacao.Values()[escolha]
                            : campo("pvsta").AsString();
    e.Vendedor = int(numero("pvrcaparcod"));
    e.Cliente = int(numero("pvcliparcod"));
    e.Operacao = int(numero("pvopnfcod"));
    e.Plano = int(numero("pvplpgcod"));
    e.TipoCobranca = int(numero("pvtccod"));
    e.ValorTotal = numero("pvvltotal");
    e.ValorTotalAtendido = numero("pvvltotalate");
    e.ValorDesconto = numero("pvvldesc");
    e.ValorFrete = numero("pvvlfrete");
    e.ValorSeguro = numero("pvvlseguro");
    e.Indice = numero("pvindice");
    e.Subtotal = ExtraiValor(subtotal.Text());
    e.CnpjCpfConsumidor = campo("pvecfcpf").AsString();
    e.DescontoPreAutorizado = int(numero("pvdescpvcod"));
    for (std::size_t k = 0; k < NObs; ++k) {
        e.Observacoes[k] = memos[k]->Text();
        e.ObservacoesCarregadas[k] = *carregadas[k];
    }
    // The header columns changed since the header was last written.
    for (int k = 0; k < pv.FieldCount(); ++k) {
        const TField &f = pv.Fields(k);
        if (f.FieldKind() == fkData && !f.ReadOnly() && !f.IsBlob() &&
            !SameFieldValue(f.Value(), f.OldValue()))
            e.Colunas.emplace_back(f.FieldName(), f.Value());
    }
    for (const QString &coluna : TServicoGravacaoPV::ColunasConferidas())
        if (const TField *f = pv.FindField(coluna))
            e.CabecalhoCarregado[coluna] = f->OldValue();
}
