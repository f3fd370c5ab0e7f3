// Prints what the mdb-reader package finds in an Access file, in the form make_access_fixtures
// describes each fixture: node read_with_mdb_reader.mjs <file>.
import { readFileSync } from "node:fs";
import MDBReader from "mdb-reader";

const reader = new MDBReader(readFileSync(process.argv[2]));
const tables = {};
for (const name of reader.getTableNames()) {
    const table = reader.getTable(name);
    const columns = table.getColumnNames();
    const rows = table.getData().map((row) => columns.map((column) => row[column]));
    tables[name] = { columns, rows };
}
console.log(JSON.stringify({ password: reader.getPassword(), tables }));
