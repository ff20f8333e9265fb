// Time from a click on a directory of 100,000 files to its rows drawn in the explorer, in
// headless Chromium against `ovelle --serve`, and how many row elements scrolling leaves in the page.
//
//   node bench/open_directory_bench.mjs [--files N] [--rounds N] [--tree FOLDER]
//
// Without --tree a temporary folder is made: one subfolder "flat" with N files of varied
// lengths (sparse, so nothing is written). Each round scans the folder afresh from the home
// page, opens the root, then clicks "flat" and waits for its first row to be painted.
import { spawn } from 'node:child_process'
import { closeSync, mkdirSync, mkdtempSync, openSync, readdirSync, readFileSync, rmSync, truncateSync } from 'node:fs'
import { createRequire } from 'node:module'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { createInterface } from 'node:readline'
import { parseArgs } from 'node:util'

const repoRoot = path.resolve(import.meta.dirname, '..')
// playwright-core is installed for the end-to-end tests.
const { chromium } = createRequire(path.join(repoRoot, 'e2e', 'package.json'))('playwright-core')

const { values: options } = parseArgs({
  options: {
    files: { type: 'string', default: '100000' },
    rounds: { type: 'string', default: '5' },
    tree: { type: 'string' },
  },
})
const fileCount = Number(options.files)
const rounds = Number(options.rounds)
const ovelle = process.env.OVELLE_BIN ?? path.join(repoRoot, 'build', 'ovelle')

function makeTree() {
  const root = mkdtempSync(path.join(tmpdir(), 'ovelle-open-bench-'))
  const flat = path.join(root, 'flat')
  mkdirSync(flat)
  for (let index = 0; index < fileCount; index++) {
    const file = path.join(flat, `file-${index}.bin`)
    closeSync(openSync(file, 'w'))
    truncateSync(file, (index * 7919) % 1000000)
  }
  return root
}

function startServer(dataHome) {
  const child = spawn(ovelle, ['--serve', '--port', '0'], {
    env: { ...process.env, XDG_DATA_HOME: dataHome },
    stdio: ['ignore', 'pipe', 'inherit'],
  })
  return new Promise((resolve, reject) => {
    createInterface({ input: child.stdout }).once('line', (url) => resolve({ url: url.trim(), child }))
    child.once('exit', (code) => reject(new Error(`ovelle --serve exited (${code}) before printing its address`)))
  })
}

// The machine is shared: processor time spent by the server and by Chromium tells what the
// click costs whatever else runs beside it. Ticks from /proc, 100 a second.
function processorMs(serverPid) {
  const stats = []
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue
    try {
      const fields = readFileSync(`/proc/${name}/stat`, 'utf8').replace(/^.*\) /, '').split(' ')
      stats.push({ pid: Number(name), ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) })
    } catch {
      // The process ended while the list was read.
    }
  }
  // Chromium's processes descend from this one, as the server does.
  const family = new Set([process.pid])
  for (let grown = true; grown; ) {
    grown = false
    for (const stat of stats) if (family.has(stat.ppid) && !family.has(stat.pid)) family.add(stat.pid), (grown = true)
  }
  const ms = (pick) => stats.filter(pick).reduce((sum, stat) => sum + stat.ticks, 0) * 10
  return {
    server: ms((stat) => stat.pid === serverPid),
    browser: ms((stat) => family.has(stat.pid) && stat.pid !== serverPid && stat.pid !== process.pid),
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]

const ownTree = !options.tree
const tree = options.tree ? path.resolve(options.tree) : makeTree()
const dataHome = mkdtempSync(path.join(tmpdir(), 'ovelle-open-bench-data-'))
const { url, child } = await startServer(dataHome)
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run'],
})

try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } })
  await page.goto(url)
  const row = (name) => page.getByRole('row', { name, exact: true })
  const clicks = []
  const processor = []
  const answers = []
  let rowElements = 0

  for (let round = 0; round < rounds; round++) {
    if (round > 0) await page.getByRole('button', { name: 'Back to home' }).click()
    await page.getByRole('tab', { name: 'Custom Path' }).click()
    await page.getByPlaceholder('Enter custom path...').fill(tree)
    await page.getByRole('button', { name: 'Scan' }).click()
    await page.getByRole('button', { name: 'Back to home' }).waitFor({ timeout: 120_000 })
    await page.locator('[role="row"][aria-level="1"]').click()
    await row('flat').waitFor()

    // Measured inside the page: from the click event to the frame after the first child row appeared.
    const drawn = page.evaluate(
      () =>
        new Promise((resolve) => {
          let clickedAt
          document.addEventListener('click', () => (clickedAt = performance.now()), { capture: true, once: true })
          const waitForRows = () => {
            if (clickedAt !== undefined && document.querySelector('[role="row"][aria-level="3"]')) {
              requestAnimationFrame(() => resolve(performance.now() - clickedAt))
              return
            }
            requestAnimationFrame(waitForRows)
          }
          requestAnimationFrame(waitForRows)
        }),
    )
    const before = processorMs(child.pid)
    await row('flat').click()
    clicks.push(await drawn)
    const after = processorMs(child.pid)
    processor.push({ server: after.server - before.server, browser: after.browser - before.browser })
    answers.push(
      await page.evaluate(() => {
        const entry = performance.getEntriesByType('resource').filter((e) => e.name.includes('query_new_dir_object')).at(-1)
        return { ms: entry.responseEnd - entry.startTime, bytes: entry.encodedBodySize }
      }),
    )

    // Scroll through the whole list and count the row elements the page holds on the way.
    const list = page.locator('[role="treegrid"] [role="rowgroup"]')
    for (const fraction of [0, 0.25, 0.5, 0.75, 1]) {
      await list.evaluate((element, at) => (element.scrollTop = at * element.scrollHeight), fraction)
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))))
      rowElements = Math.max(rowElements, await page.locator('[role="row"][aria-level]').count())
    }
    await list.evaluate((element) => (element.scrollTop = 0))
  }

  const rowsShown = await page.locator('[role="treegrid"] [role="rowgroup"] > div').evaluate((list) => list.offsetHeight / 20)
  const serverMs = median(processor.map((p) => p.server))
  const browserMs = median(processor.map((p) => p.browser))
  console.log(`rows in the opened list       ${rowsShown}`)
  console.log(`click to rows drawn, median   ${median(clicks).toFixed(0)} ms  (rounds: ${clicks.map((ms) => ms.toFixed(0)).join(', ')})`)
  console.log(`  of which fetching the answer ${median(answers.map((a) => a.ms)).toFixed(0)} ms, ${(answers[0].bytes / 1e6).toFixed(1)} MB`)
  console.log(`processor time, median       ovelle ${serverMs} ms + Chromium ${browserMs} ms = ${serverMs + browserMs} ms`)
  console.log(`row elements while scrolling  at most ${rowElements}`)
} finally {
  await browser.close()
  child.kill('SIGTERM')
  rmSync(dataHome, { recursive: true, force: true })
  if (ownTree) rmSync(tree, { recursive: true, force: true })
}
