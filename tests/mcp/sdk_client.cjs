// Drives tavry-mcp with the official MCP TypeScript SDK: Client over StdioClientTransport.
// Writes a fresh snapshot and a history day file into a data folder of its own, starts the
// server, initializes, lists the six tools and calls each one.
//   node sdk_client.cjs SDK_FOLDER TAVRY_MCP FIXTURES
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { createRequire } = require('node:module');

const [sdkFolder, server, fixtures] = process.argv.slice(2);
const sdk = createRequire(path.join(sdkFolder, 'package.json'));
const { Client } = sdk('@modelcontextprotocol/sdk/client/index.js');
const { StdioClientTransport } = sdk('@modelcontextprotocol/sdk/client/stdio.js');

let passed = 0;
let failed = 0;
function check(condition, what) {
    if (condition) {
        passed += 1;
    } else {
        failed += 1;
        console.error('FAIL: ' + what);
    }
}

function localDay(date) {
    const pad = (n) => String(n).padStart(2, '0');
    return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

async function main(dataHome) {
    const shared = path.join(dataHome, 'Vellicor');
    fs.mkdirSync(path.join(shared, 'History'), { recursive: true });

    const now = new Date();
    const snapshot = JSON.parse(fs.readFileSync(path.join(fixtures, 'snapshot.json'), 'utf8'));
    snapshot.snapshot.date = now.toISOString().replace(/\.\d+Z$/, 'Z');
    fs.writeFileSync(path.join(shared, 'snapshot.json'), JSON.stringify(snapshot));

    // Two minute readings just before now, in today's local day file.
    const minute = (back) => Math.floor(now.getTime() / 60000) * 60 - back * 60;
    const first = Math.max(minute(2), Math.floor(new Date(now).setHours(0, 0, 0, 0) / 1000));
    const points = [
        { date: first, cpu: 0.25, memory: 0.5, memoryUsed: 1, gpu: 0, netIn: 1048576,
          netOut: 0, diskRead: 0, diskWrite: 2097152, power: 10 },
        { date: first, cpu: 0.75, memory: 0.5, memoryUsed: 1, gpu: 0, netIn: 1048576,
          netOut: 0, diskRead: 0, diskWrite: 0, power: 20 },
    ];
    fs.writeFileSync(path.join(shared, 'History', localDay(now) + '.json'), JSON.stringify(points));

    const transport = new StdioClientTransport({
        command: server,
        args: [],
        env: { ...process.env, XDG_DATA_HOME: dataHome },
        stderr: 'pipe',
    });
    let stderr = '';
    transport.stderr.on('data', (chunk) => { stderr += chunk; });
    const client = new Client({ name: 'vellicor-test', version: '1.0.0' });
    await client.connect(transport); // initialize, then the initialized notification

    const info = client.getServerVersion();
    check(info && info.name === 'tavry' && info.title === 'Vellicor' && info.version === '1.0',
          'server info ' + JSON.stringify(info));
    check(client.getServerCapabilities().tools !== undefined, 'tools capability');
    check(/^Read-only view of the user's computer health/.test(client.getInstructions() || ''),
          'instructions');
    await client.ping();

    const { tools } = await client.listTools();
    check(JSON.stringify(tools.map((t) => t.name)) === JSON.stringify(
        ['get_vitals', 'top_apps', 'dev_servers', 'coding_agents', 'find_process', 'history']),
          'tool names ' + tools.map((t) => t.name).join(','));
    const find = tools.find((t) => t.name === 'find_process');
    check(find && JSON.stringify(find.inputSchema.required) === '["query"]', 'find_process schema');

    const calls = [
        ['get_vitals', {}, /^CPU: 42% \(user 30%, system 12%\)/],
        ['top_apps', { sort_by: 'memory', limit: 2 }, /^Code: CPU 12% .*\nFirefox: /],
        ['dev_servers', {}, /^port 3000 \(127\.0\.0\.1\) — node, pid 201/],
        ['coding_agents', {}, /^Claude Code — pid 900, folder \/home\/dev\/projects\/shop/],
        ['find_process', { query: 'web' }, /^Web Content — pid 101, parent 100/],
        ['history', { hours: 1 }, /^2 minute readings over the last 1h\.\nCPU \(0–1\): avg 0\.50, max 0\.75 — busiest minute .*\nDownload MB\/s: avg 1\.00, max 1\.00\n.*\nPower W: avg 15\.00, max 20\.00\n/s],
    ];
    for (const [name, args, expected] of calls) {
        const result = await client.callTool({ name, arguments: args });
        const text = result.content && result.content[0] && result.content[0].text;
        check(result.isError === false, `${name} is not an error`);
        check(result.content.length === 1 && result.content[0].type === 'text', `${name} content`);
        check(expected.test(text || ''), `${name} answer:\n${text}`);
        check(!/\(Note: these figures/.test(text || ''), `${name} has no staleness note`);
    }
    const missing = await client.callTool({ name: 'find_process', arguments: {} });
    check(missing.isError === true && missing.content[0].text === 'query is required',
          'find_process without a query');

    await client.close();
    check(stderr === '', 'nothing on standard error: ' + stderr);
}

const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), 'vellicor-sdk-'));
main(dataHome).finally(() => {
    fs.rmSync(dataHome, { recursive: true, force: true });
}).then(() => {
    console.log(`${passed} passed, ${failed} failed`);
    process.exit(failed === 0 ? 0 : 1);
}, (error) => {
    console.error('FAIL: ' + (error && error.stack || error));
    console.log(`${passed} passed, ${failed + 1} failed`);
    process.exit(1);
});
