// End to end: failed commands on the bell and in its list.

import { unlinkSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { expect, it } from 'vitest'
import { newPage, snapshotFolder, useSession } from './harness'

const session = useSession()

it('counts two failed commands on the bell, clears the count on opening and lists both', async () => {
  const stem = 'R_202501051507_100'
  const snapshotFile = path.join(snapshotFolder(session.server), `${stem}.db`)
  writeFileSync(snapshotFile, '')
  const page = await newPage(session.browser)
  await page.goto(session.server.url)
  const bell = page.getByRole('button', { name: /^Toggle notifications/ })
  const unseenCount = (count: number) => bell.getByText(String(count), { exact: true })

  // First failure: the snapshot disappears behind the page's back before it is deleted.
  await page.getByRole('checkbox', { name: `Select snapshot ${stem}` }).waitFor()
  unlinkSync(snapshotFile)
  await page.getByRole('button', { name: 'Open settings' }).click()
  const panel = page.getByRole('dialog', { name: 'Settings' })
  await panel.getByRole('checkbox', { name: `Select snapshot ${stem}` }).click()
  await panel.getByRole('button', { name: 'Delete Selected' }).click()
  const confirmation = page.getByRole('alertdialog', { name: 'Delete Snapshot?' })
  await confirmation.getByRole('button', { name: 'Delete', exact: true }).click()
  await confirmation.waitFor({ state: 'detached' })
  await page.keyboard.press('Escape')
  await panel.waitFor({ state: 'detached' })
  await unseenCount(1).waitFor()

  // Second failure: a folder that does not exist.
  await page.getByRole('tab', { name: 'Custom Path' }).click()
  await page.getByPlaceholder('Enter custom path...').fill(path.join(tmpdir(), 'ovelle-no-such-folder'))
  await page.getByRole('button', { name: 'Scan' }).click()
  await unseenCount(2).waitFor()

  await bell.click()
  await unseenCount(2).waitFor({ state: 'detached' })
  const list = page.getByRole('dialog').filter({ hasText: 'Notifications' })
  const items = await list.getByText(/^Error:/).evaluateAll((headings) =>
    headings.map((heading) => [...heading.parentElement!.children].map((line) => line.textContent)),
  )
  // Each item says when it came and what it was about, beneath its code.
  const when = (subject: string) => expect.stringMatching(new RegExp(`^\\d{1,2}:\\d{2}:\\d{2} [AP]M${subject}$`))
  expect(items).toEqual([
    ['Error: 3', when(`Deleting snapshot ${stem}`), 'No such file or directory (os error 2)'],
    ['Error: 1', when('Scan of .*'), 'During scan a single root directory for the disk does not exist'],
  ])

  await page.keyboard.press('Escape')
  await list.waitFor({ state: 'detached' })
  await expect(bell.textContent()).resolves.toBe('Toggle notifications')
})
