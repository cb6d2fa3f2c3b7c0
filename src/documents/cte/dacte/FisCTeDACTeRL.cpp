/*
 * Prints the DACTE of one given document or of all the component's documents, to the printer, a
 * preview, PDF files or a stream. Each print call first resolves its document list, then builds
 * one configured form per document. Printer, preview and stream output chain the forms into one
 * job started from the first, while PDF files are made one per document.
 */
#include "documents/cte/dacte/FisCTeDACTeRL.h"

#include "documents/cte/component/FisCTe.h"
#include "documents/cte/dacte/frlDACTeRLRetrato.h"
#include "documents/cte/model/CTeClasses.h"

#include <QFileInfo>

#include <vector>

namespace fiscte {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The forms of the documents chained into one job, each numbering its pages from 1.
std::vector<std::unique_ptr<TfrlDACTeRLRetrato>> CriarCadeia(TFisCTeDACTeRL &dacte,
                                                             const QList<const TCTe *> &lista)
{
    // The forms are held by pointer, so the RLCTe addresses stored in NextReport stay valid when
    // the vector grows.
    std::vector<std::unique_ptr<TfrlDACTeRLRetrato>> forms;
    for (const TCTe *cte : lista) {
        std::unique_ptr<TfrlDACTeRLRetrato> form = dacte.CriarFormulario(*cte);
        form->RLCTe.ResetPageNumber = true;
        if (!forms.empty())
            forms.back()->RLCTe.NextReport = &form->RLCTe;
        forms.push_back(std::move(form));
    }
    return forms;
}

} // namespace

TFisCTeDACTeRL::TFisCTeDACTeRL(QObject *owner) : TFisCTeDACTEClass(owner) {}

TFisCTeDACTeRL::~TFisCTeDACTeRL() = default;

// Drops the three-letter prefix when present: "CTe3524" gives "3524", and an Id without it is
// returned whole.
QString TFisCTeDACTeRL::ChaveDoCTe(const TCTe &cte)
{
    const QString &id = cte.infCte.Id;
    return id.startsWith(QLatin1String("CTe")) ? id.mid(3) : id;
}

// The list borrows pointers to the models, so the component's documents must stay in place until
// the print ends.
QList<const TCTe *> TFisCTeDACTeRL::DocumentosDaChamada(const TCTe *cte) const
{
    QList<const TCTe *> lista;
    if (cte) {
        lista << cte;
    } else if (TFisCTe *componente = FisCTE()) {
        for (int i = 0; i < componente->Conhecimentos().Count(); ++i)
            lista << &componente->Conhecimentos().Items(i)->CTe();
    }
    return lista;
}

std::unique_ptr<TfrlDACTeRLRetrato> TFisCTeDACTeRL::CriarFormulario(const TCTe &cte)
{
    auto form = std::make_unique<TfrlDACTeRLRetrato>();
    // The form keeps pointers to this object and to the document; both must outlive it.
    form->DACTeComponente = this;
    form->CTeImpresso = &cte;
    form->AplicarEscala(this);
    TDFeReportFortes::AplicarMargens(form->RLCTe, *this);
    TDFeReportFortes::ConfigurarRelatorio(form->RLCTe, *this);
    return form;
}

void TFisCTeDACTeRL::ImprimirDACTE(const TCTe *cte)
{
    const QList<const TCTe *> lista = DocumentosDaChamada(cte);
    if (lista.isEmpty())
        return;
    // Held until the end of the method because the first report reaches the others through raw
    // pointers.
    const auto forms = CriarCadeia(*this, lista);
    TRLReport &primeiro = forms.front()->RLCTe;
    forms.front()->PreencherInfoDocumentoPDF();
    if (MostraPreview) {
        primeiro.SaveFilter = &forms.front()->RLPDFFilter1;
        primeiro.Preview();
    } else {
        primeiro.Print();
    }
}

void TFisCTeDACTeRL::ImprimirDACTEPDF(const TCTe *cte)
{
    // Emptied first, so that a call without documents does not leave the names of an earlier one.
    SetArquivoPDF(QString());
    const QList<const TCTe *> lista = DocumentosDaChamada(cte);
    // Several documents cannot share one given name, so the key is added: "lote.pdf" becomes
    // "lote-3524.pdf" for key 3524. A single document uses the name as given, and without a name
    // each file is called by its key, as in "3524-cte.pdf".
    const bool varios = lista.size() > 1 && !NomeDocumento().isEmpty();
    QStringList nomes;
    for (const TCTe *documento : lista) {
        const QString chave = ChaveDoCTe(*documento);
        QString arquivo;
        if (varios)
            arquivo = QFileInfo(NomeDocumento()).completeBaseName() + u'-' + chave +
                      QStringLiteral(".pdf");
        else if (!NomeDocumento().isEmpty())
            arquivo = NomeDocumento();
        else
            arquivo = chave + QStringLiteral("-cte.pdf");
        std::unique_ptr<TfrlDACTeRLRetrato> form = CriarFormulario(*documento);
        TDFeReportFortes::ConfigurarFiltroPDF(form->RLPDFFilter1, *this, PathPDF() + arquivo);
        form->PreencherInfoDocumentoPDF();
        form->RLPDFFilter1.Save(form->RLCTe.Prepare());
        nomes << form->RLPDFFilter1.FileName;
        // Updated after each save, so if a later document raises, the property still lists the
        // files already written, one per line.
        SetArquivoPDF(nomes.join(kCrLf));
    }
}

void TFisCTeDACTeRL::ImprimirDACTEPDFStream(QIODevice *stream, const TCTe *cte)
{
    // Comes before the empty check, so the stream is prepared even when there is nothing to print.
    TDFeReportFortes::PrepararStream(stream, true);
    const QList<const TCTe *> lista = DocumentosDaChamada(cte);
    if (lista.isEmpty())
        return;
    const auto forms = CriarCadeia(*this, lista);
    forms.front()->PreencherInfoDocumentoPDF();
    forms.front()->RLPDFFilter1.ShowProgress = MostraStatus;
    // Preparing the first report takes in the chained ones, so the stream receives a single PDF.
    forms.front()->RLPDFFilter1.Save(forms.front()->RLCTe.Prepare(), stream);
}

} // namespace fiscte
