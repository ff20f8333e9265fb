// Time from the end of a compared scan to the Changes panel filled, in headless Chromium against
// `ovelle --serve`: the tree is scanned and saved once, then scanned again compared with that
// snapshot, round after round. Several builds can be compared side by side, round by round.
//
//   node bench/changes_bench.mjs --tree FOLDER [--rounds N] [--bin OVELLE]...
//
// The end of the scan is the moment its answer has arrived in the page; the panel is filled
// when its summary line is drawn. The tree is not changed, so the panel says "no changes"
// unless something changed on its own: where the space went walks both trees whole either way.
import { mkdtempSync, rmSync } from 'node:fs'
import { loadavg, tmpdir } from 'node:os'
import path from 'node:path'
import { parseArgs } from 'node:util'
import { binaries, launchBrowser, median, scanFolder, startServer, stopServer } from './page_bench_common.mjs'

const { values: options } = parseArgs({
  options: {
    tree: { type: 'string' },
    rounds: { type: 'string', default: '3' },
    bin: { type: 'string', multiple: true },
  },
})
if (!options.tree) throw new Error('give the tree to scan with --tree FOLDER (e.g. one made by bench/mktree.py)')
const tree = path.resolve(options.tree)
const rounds = Number(options.rounds)

/** In the page: from the next compared scan's answer to the frame after the Changes summary appeared. */
function timeChangesAfterScan(page) {
  return page.evaluate(
    () =>
      new Promise((resolve) => {
        const since = performance.now()
        const answer = (name) =>
          performance
            .getEntriesByType('resource')
            .find((entry) => entry.startTime >= since && entry.name.includes(`/ipc/${name}`) && entry.responseEnd > 0)
        const poll = () => {
          const scan = answer('disk_scan')
          const summary = document.querySelector('section[aria-label="Changes"] p.font-mono')
          if (scan && summary) {
            const shownAt = performance.now()
            const query = answer('where_space_went')
            requestAnimationFrame(() =>
              resolve({
                ms: shownAt - scan.responseEnd,
                queryMs: query ? query.responseEnd - query.startTime : NaN,
                summary: summary.textContent,
              }),
            )
            return
          }
          requestAnimationFrame(poll)
        }
        requestAnimationFrame(poll)
      }),
  )
}

const browser = await launchBrowser()
const runs = []
try {
  for (const bin of binaries(options.bin)) {
    const dataHome = mkdtempSync(path.join(tmpdir(), 'ovelle-changes-bench-data-'))
    const { url, child } = await startServer(bin, dataHome)
    const page = await browser.newPage({ viewport: { width: 1920, height: 1080 } })
    await page.goto(url)
    await scanFolder(page, tree, { save: true })
    runs.push({ bin, dataHome, child, page, samples: [] })
  }
  // Builds take turns, so that whatever else loads the machine weighs on each alike.
  for (let index = 0; index < rounds; index++) {
    for (const run of runs) {
      const { page } = run
      await page.getByRole('button', { name: 'Back to home' }).click()
      const pick = page.getByRole('checkbox', { name: /^Select snapshot / }).first()
      if ((await pick.getAttribute('aria-checked')) !== 'true') await pick.click()
      const shown = timeChangesAfterScan(page)
      await scanFolder(page, tree, { compare: true })
      run.samples.push(await shown)
    }
  }
  console.log(`load average at the end: ${loadavg().map((l) => l.toFixed(1)).join(' ')} on a machine shared with other work`)
  for (const { bin, samples } of runs) {
    console.log(bin)
    console.log(`  scan end to Changes filled, median  ${median(samples.map((s) => s.ms)).toFixed(0)} ms  (rounds: ${samples.map((s) => s.ms.toFixed(0)).join(', ')})`)
    console.log(`    of which where_space_went answered in ${median(samples.map((s) => s.queryMs)).toFixed(0)} ms`)
    console.log(`  summary: ${samples.at(-1)?.summary}`)
  }
} finally {
  await browser.close()
  for (const run of runs) {
    await stopServer(run.child)
    rmSync(run.dataHome, { recursive: true, force: true })
  }
}
