/*
 * Decides whether a sales order may be copied and makes the copy through a server function.
 * Building the object runs two reads, the order's operation code and then the snapshot of that
 * operation, and PodeReaproveitar works from the snapshot plus at most one more read. Reaproveitar
 * does not consult PodeReaproveitar: it reads the order again and repeats only the test for a
 * copy, so a caller that wants the operation rule applied asks first.
 */
#include "sales_queries/Pedido.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QStringList>

TPedido::TPedido(int codigo, int empresa) : Codigo(codigo), Empresa(empresa)
{
    const int opnf = RetornaValorSQL(QStringLiteral("select pvopnfcod from pv where pvcod = :0 and "
                                                    "pvempparcod = :1"),
                                     VarArrayOf({Variant(Codigo), Variant(Empresa)}))
                         .AsInteger();
    Opnf = TipoOpnf::Carregar(opnf);
}

std::unique_ptr<TPedido> TPedido::Create(int codigo, int empresa)
{
    return std::make_unique<TPedido>(codigo, empresa);
}

bool TPedido::PodeReaproveitar() const
{
    bool pode = Codigo > 0;
    static const QStringList tiposVenda = {QStringLiteral("VE"), QStringLiteral("VV"),
                                           QStringLiteral("VI"), QStringLiteral("BO")};
    // This block can only turn the answer to false, so a code of 0 or less stays refused. With
    // type "VE" and status "C", a pvrefpvcod of 120 gives false, while 0 leaves the answer as it
    // was.
    if (tiposVenda.contains(Opnf->TipoOperacao) && Opnf->Status == QLatin1String("C")) {
        const int referencia =
            RetornaValorSQL(QStringLiteral("select pvrefpvcod from pv where pvcod = :0 and "
                                           "pvempparcod = :1 "),
                            VarArrayOf({Variant(Codigo), Variant(Empresa)}))
                .AsInteger();
        if (referencia > 0)
            pode = false;
    }
    return pode;
}

void TPedido::Reaproveitar(QString &mensagem) const
{
    mensagem.clear();
    const std::unique_ptr<TQuery> pedido =
        AbreConsultaSQL(QStringLiteral("select * from pv where pvcod = :0 and pvempparcod = :1 "),
                        VarArrayOf({Variant(Codigo), Variant(Empresa)}));
    if (pedido->IsEmpty()) {
        mensagem = QStringLiteral("Pedido ") + QString::number(Codigo) +
                   QStringLiteral(" não encontrado ");
        return;
    }
    const TField &referencia = pedido->FieldByName(QStringLiteral("pvrefpvcod"));
    if (!referencia.IsNull() && referencia.AsInteger() > 0)
        return; // the order is itself a copy
    // The function receives the order and the user but not the company, so the read above is what
    // ties the order to Empresa. Its row is used by position: the new code first, the text second.
    const Variant resposta =
        RetornaValorSQL(QStringLiteral("select * from f_pedido_salvar_como(:0,:1)"),
                        VarArrayOf({Variant(Codigo), Variant(Sessao.CodigoUsuario)}));
    const int novo = resposta[0].AsInteger();
    if (novo > 0)
        mensagem =
            resposta[1].AsString() + QStringLiteral(" - Novo pedido: ") + QString::number(novo);
    else
        mensagem = resposta[1].AsString(); // the function's refusal, if it gives one
}
