#include "transport/freight_bills/ImportacaoCFrete.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/files/Planilha.h"
#include "platform/rtl/Exceptions.h"
#include "shell/Feriados.h"

#include <QLocale>

#include <memory>

namespace {

// Why a row cannot be imported.
class ELinhaImportacao : public Exception
{
public:
    using Exception::Exception;
};

[[noreturn]] void Recusa(const QString &motivo)
{
    throw ELinhaImportacao(motivo);
}

double Valor(const TCelulaPlanilha &c, int coluna)
{
    if (c.IsEmpty())
        return 0;
    if (c.Tipo == TCelulaPlanilha::tcNumero)
        return c.Numero;
    const QString texto = c.AsString().trimmed();
    bool ok = false;
    double v = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(texto, &ok);
    if (!ok)
        v = QLocale::c().toDouble(texto, &ok);
    if (!ok)
        Recusa(QStringLiteral("valor inválido na coluna %1: ").arg(coluna) + texto);
    return v;
}

qint64 Inteiro(const TCelulaPlanilha &c, const QString &oque)
{
    const QString texto = c.AsString().trimmed();
    bool ok = false;
    const qint64 v = texto.toLongLong(&ok);
    if (!ok || c.Tipo == TCelulaPlanilha::tcData)
        Recusa(oque + QStringLiteral(" inválido: ") + texto);
    return v;
}

QDateTime Emissao(const TCelulaPlanilha &c)
{
    if (c.Tipo == TCelulaPlanilha::tcData && c.DataHora.isValid())
        return c.DataHora;
    const QString texto = c.AsString().trimmed();
    for (const char *formato : {"dd/MM/yyyy", "dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm"}) {
        const QDateTime d = QDateTime::fromString(texto, QLatin1String(formato));
        if (d.isValid())
            return d;
    }
    Recusa(QStringLiteral("data de emissão inválida: ") + texto);
}

} // namespace

QDate TImportacaoCFrete::PrimeiroDiaUtil(const QDate &lancamento)
{
    return ProximoDiaUtil(true, QDate(lancamento.year(), lancamento.month(), 1));
}

int TImportacaoCFrete::Importar(const TPlanilha &planilha, const TParametrosImportacaoCFrete &p)
{
    const QString sqlUf = QStringLiteral(
        "select munufsigla from par join mun on parmuncod = muncod where parcod = :0");
    const bool mesmoEstado = RetornaValorSQL(sqlUf, Variant(Sessao.CodigoEmpresa)).AsString() ==
                             RetornaValorSQL(sqlUf, Variant(p.Fornecedor)).AsString();
    const QString cfop = mesmoEstado ? QStringLiteral("1352") : QStringLiteral("2352");
    const QDateTime inicioUso(PrimeiroDiaUtil(p.Lancamento), QTime(0, 0));

    static const char dono = 0;
    TEscopoTransacao transacao(&dono);
    int gravados = 0;
    for (int linha = 2; !planilha.Celula(linha, 1).IsEmpty(); ++linha) {
        try {
            const int numero =
                int(Inteiro(planilha.Celula(linha, 4), QStringLiteral("número do conhecimento")));
            const QDateTime emissao = Emissao(planilha.Celula(linha, 5));
            const QDateTime uso = emissao >= inicioUso ? emissao : inicioUso;
            const TCelulaPlanilha celulaDocumento = planilha.Celula(linha, 9);
            const QString texto = celulaDocumento.AsString().trimmed();
            const qint64 digitos =
                Inteiro(celulaDocumento, QStringLiteral("CNPJ/CPF do destinatário"));
            const QString documento =
                QString::number(digitos).rightJustified(texto.size() > 11 ? 14 : 11, u'0');
            const std::unique_ptr<TQuery> parceiro = AbreConsultaSQL(
                QStringLiteral("select parcod from par where parcnpjcpf = :0"), Variant(documento));
            if (parceiro->Eof())
                Recusa(QStringLiteral("Destinatário não cadastrado: ") + documento);
            const Variant destinatario = parceiro->Fields(0).Value();
            const QString tipoFrete = planilha.Celula(linha, 15).AsString().trimmed().toUpper();
            const QString frete = tipoFrete == QLatin1String("CIF")   ? QStringLiteral("0")
                                  : tipoFrete == QLatin1String("FOB") ? QStringLiteral("1")
                                                                      : QStringLiteral("2");
            const double aliquota = Valor(planilha.Celula(linha, 23), 23);
            const double total = Valor(planilha.Celula(linha, 20), 20);
            const double coluna22 = Valor(planilha.Celula(linha, 22), 22);
            const double base = aliquota != 0 ? coluna22 : 0;
            const double icms = aliquota != 0 ? Valor(planilha.Celula(linha, 24), 24) : 0;
            const double isento = aliquota != 0 ? 0 : coluna22;
            ExecutaSQL(
                QStringLiteral(
                    "insert into cfrete (cfrete_id, cfrete_empparcod, cfrete_tipo, "
                    "cfrete_conhecimento, cfrete_serie, cfrete_subserie, cfrete_modelo, "
                    "cfrete_destinatario_cod, cfrete_demi, cfrete_dlan, cfrete_situacao, "
                    "cfrete_frete, cfrete_fornecedor_cod, cfrete_cfop, cfrete_comp_bcicms, "
                    "cfrete_comp_aliqicms, cfrete_comp_vicms, cfrete_comp_isento, "
                    "cfrete_comp_outros, cfrete_comp_totalserv) values (nextval('seq_cfrete'), "
                    ":0, 'E', :1, :2, :3, :4, :5, :6, :7, 'N', :8, :9, :10, :11, :12, :13, :14, "
                    "0, :15)"),
                VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(numero),
                            Variant(p.Serie.trimmed().toUpper()),
                            Variant(p.SubSerie.trimmed().toUpper()), Variant(p.Modelo),
                            destinatario, Variant(emissao.date()), Variant(uso.date()),
                            Variant(frete), Variant(p.Fornecedor), Variant(cfop), Variant(base),
                            Variant(aliquota), Variant(icms), Variant(isento), Variant(total)}));
            ++gravados;
        } catch (const ELinhaImportacao &e) {
            throw Exception(QStringLiteral("Linha %1: ").arg(linha) + e.Message());
        } catch (const EAbort &) {
            throw;
        } catch (const Exception &e) {
            throw Exception(QStringLiteral("Linha %1: ").arg(linha) + e.Message());
        }
    }
    transacao.Confirmar();
    return gravados;
}
