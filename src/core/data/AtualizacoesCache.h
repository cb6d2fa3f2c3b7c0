#pragma once

class TDataSource;
class TDataSet;
class TField;

// Raises TExcecaoDataSet (focus on, carrying the field) for the first required field, in field
// order, without a value: text kinds when their text is '', the others when NULL. The message
// is "É obrigatório o preenchimento do campo " + the display label between double quotes.
void VerificaCamposObrigatorios(TDataSource &fonte);

// After the master row was posted and has its key: pending detail rows whose link field is 0
// or less (or NULL) get the master's key, then the detail's cached updates are applied (a
// pending edit is posted first; an aborted apply is silent; a database error is raised). The
// detail's cache is cleared once the work is committed: at once when no transaction is open,
// else when the open transaction's owner commits (see TControleTransacao::AposConfirmar).
void AplicaAtualizacoesDetalhe(TDataSet &detalhe, TField &campoLigacao, TField &campoChaveMestre);

// Applies the source's dataset's cached updates in a transaction of its own on its database,
// commits it, and then clears the cache. On any failure the transaction is rolled back, the
// cache stays as it was and the error propagates. Refuses (raising) when a transaction is
// already open on the connection: it would commit or undo somebody else's work.
void AplicaAtualizacoesTransacao(TDataSource &fonte);

// As AplicaAtualizacoesTransacao, only when updates are pending; then, when disparaAfterScroll
// is true, runs the dataset's AfterScroll handler (screens refresh their dependent controls).
void AplicaAtualizacoesPendentes(TDataSource &fonte, bool disparaAfterScroll);
