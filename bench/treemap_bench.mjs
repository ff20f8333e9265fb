// Time from a click in the entry table to the treemap of that folder drawn, in headless
// Chromium against `ovelle --serve`: once for a directory of 100,000 files ("flat"), once for
// the scanned root (give a big tree with --tree, e.g. one made by mktree.py).
//
//   node bench/treemap_bench.mjs [--files N] [--rounds N] [--tree FOLDER]
//
// Without --tree a temporary folder is made: one subfolder "flat" with N files of varied
// lengths (sparse, so nothing is written). Each round scans the folder afresh from the home
// page, shows the treemap, clicks the root row and then, if there is one, the "flat" row.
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
  const root = mkdtempSync(path.join(tmpdir(), 'ovelle-treemap-bench-'))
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
const dataHome = mkdtempSync(path.join(tmpdir(), 'ovelle-treemap-bench-data-'))
const { url, child } = await startServer(dataHome)
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run'],
})

/**
 * Measured inside the page: from the next click to the frame after the treemap of `folder`
 * was drawn, with the layout and drawing times the canvas reports, and, when `complete`, the
 * time until the deeper levels have been loaded and drawn too.
 */
function timeNextClick(page, folder) {
  return page.evaluate(
    (folder) =>
      new Promise((resolve) => {
        let clickedAt
        let first
        document.addEventListener('click', () => (clickedAt = performance.now()), { capture: true, once: true })
        const poll = () => {
          const canvas = document.querySelector('section[aria-label="Treemap"] canvas')
          const drawn = clickedAt !== undefined && canvas?.dataset.root === folder && Number(canvas.dataset.tiles) > 0
          if (drawn && first === undefined) {
            first = { ms: performance.now() - clickedAt, layoutMs: Number(canvas.dataset.layoutMs), drawMs: Number(canvas.dataset.drawMs), tiles: Number(canvas.dataset.tiles) }
          }
          const loading = document.querySelector('[aria-label="Loading treemap"]')
          if (first !== undefined && !loading) {
            requestAnimationFrame(() =>
              resolve({ ...first, completeMs: performance.now() - clickedAt, completeTiles: Number(canvas.dataset.tiles) }),
            )
            return
          }
          requestAnimationFrame(poll)
        }
        requestAnimationFrame(poll)
      }),
    folder,
  )
}

const report = (label, samples) => {
  if (samples.length === 0) return
  const pick = (key) => median(samples.map((s) => s[key]))
  console.log(`${label}`)
  console.log(`  click to first map, median   ${pick('ms').toFixed(0)} ms  (rounds: ${samples.map((s) => s.ms.toFixed(0)).join(', ')})`)
  console.log(`    of which layout ${pick('layoutMs').toFixed(1)} ms, drawing ${pick('drawMs').toFixed(1)} ms, ${pick('tiles')} tiles`)
  console.log(`  click to all levels drawn    ${pick('completeMs').toFixed(0)} ms, ${pick('completeTiles')} tiles`)
}

try {
  const page = await browser.newPage({ viewport: { width: 1920, height: 1080 } })
  await page.goto(url)
  const row = (name) => page.getByRole('row', { name, exact: true })
  const rootSamples = []
  const flatSamples = []
  const processor = []

  for (let round = 0; round < rounds; round++) {
    if (round > 0) await page.getByRole('button', { name: 'Back to home' }).click()
    await page.getByRole('tab', { name: 'Custom Path' }).click()
    await page.getByPlaceholder('Enter custom path...').fill(tree)
    await page.getByRole('button', { name: 'Scan' }).click()
    await page.getByRole('button', { name: 'Back to home' }).waitFor({ timeout: 600_000 })
    await page.getByRole('tab', { name: 'Treemap' }).click()

    const rootRow = page.locator('[role="row"][aria-level="1"]')
    const rootDrawn = timeNextClick(page, tree)
    await rootRow.click()
    rootSamples.push(await rootDrawn)

    if ((await row('flat').count()) > 0) {
      const flatDrawn = timeNextClick(page, path.join(tree, 'flat'))
      const before = processorMs(child.pid)
      await row('flat').click()
      flatSamples.push(await flatDrawn)
      const after = processorMs(child.pid)
      processor.push({ server: after.server - before.server, browser: after.browser - before.browser })
    }
  }

  report(`root of ${tree}`, rootSamples)
  report('"flat" (one directory of many files)', flatSamples)
  if (processor.length > 0) {
    const serverMs = median(processor.map((p) => p.server))
    const browserMs = median(processor.map((p) => p.browser))
    console.log(`  processor time for "flat"    ovelle ${serverMs} ms + Chromium ${browserMs} ms`)
  }
} finally {
  await browser.close()
  child.kill('SIGTERM')
  rmSync(dataHome, { recursive: true, force: true })
  if (ownTree) rmSync(tree, { recursive: true, force: true })
}
