// The component's sending of its list and its situation query.

#include "documents/cte/component/FisCTe.h"
#include "documents/cte/webservices/CTeConsultaInutilizacao.h"
#include "documents/cte/webservices/CTeWebServices.h"

namespace fiscte {

// Runs the whole sending in a fixed order: clear the earlier answers, check the list size, sign,
// validate, transmit and, when asked, print. The result is that of the transmission alone.
bool TFisCTe::Enviar(const QString &lote, bool imprimir, bool sincrono)
{
    TWebServices &ws = WebServices();
    if (ws.Recepcao())
        ws.Recepcao()->Clear();
    if (ws.RetRecepcao())
        ws.RetRecepcao()->Clear();

    // The limit depends on the mode: two documents are refused when sincrono is set but pass
    // otherwise, where 50 is accepted and 51 refused.
    const int quantidade = Conhecimentos().Count();
    QString erro;
    if (quantidade <= 0)
        erro = QStringLiteral("ERRO: Nenhum CT-e adicionado ao Lote");
    else if (sincrono && quantidade > 1)
        erro = QStringLiteral("ERRO: Conjunto de CT-e transmitidos (máximo de 1 CT-e) excedido. "
                              "Quantidade atual: ") +
               QString::number(quantidade);
    else if (!sincrono && quantidade > 50)
        erro = QStringLiteral("ERRO: Conjunto de CT-e transmitidos (máximo de 50 CT-e) excedido. "
                              "Quantidade atual: ") +
               QString::number(quantidade);
    if (!erro.isEmpty()) {
        // Nothing is signed or sent, also when the log handler takes the message.
        LancarErro(erro);
        return false;
    }

    // Signing generates the XML again, so validation has to follow it to check the text as signed.
    // Validar raises at the first failure, which leaves the whole list unsent.
    Conhecimentos().Assinar();
    Conhecimentos().Validar();
    const bool resultado = Configuracoes().Geral().ModeloDF() == TModeloCTe::moCTeOS
                               ? ws.EnviarLoteOS(lote)
                               : ws.EnviarLote(lote, sincrono);
    // Printing looks at each document's own confirmation and not at resultado, so confirmed
    // documents are printed even when the batch call returns false.
    if (imprimir && DACTE()) {
        for (int i = 0; i < Conhecimentos().Count(); ++i) {
            Conhecimento &doc = *Conhecimentos().Items(i);
            if (doc.Confirmado())
                doc.ImprimirDACTE();
        }
    }
    return resultado;
}

bool TFisCTe::EnviarNumLote(qint64 lote, bool imprimir, bool sincrono)
{
    return Enviar(QString::number(lote), imprimir, sincrono);
}

bool TFisCTe::Consultar(const QString &chave, bool separarEventos)
{
    if (Conhecimentos().Count() == 0 && chave.isEmpty()) {
        LancarErro(QStringLiteral("ERRO: Nenhum CT-e ou Chave Informada!"));
        return false;
    }
    TCTeConsulta &consulta = WebServices().Consulta();
    consulta.SepararEventos = separarEventos;
    // A given key takes precedence over the list, which is emptied before the query. Without a
    // key, the loop below runs one query per document, reusing the same consulta object.
    if (!chave.isEmpty()) {
        Conhecimentos().Clear();
        consulta.SetChave(chave);
        consulta.Executar();
        return true;
    }
    for (int i = 0; i < Conhecimentos().Count(); ++i) {
        consulta.SetChave(Conhecimentos().Items(i)->ChaveNumerica());
        consulta.Executar();
    }
    return true;
}

} // namespace fiscte
